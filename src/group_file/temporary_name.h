#pragma once

// The name a save writes its file under until the rename, the same on every platform.

#include <cstddef>

namespace shatterwick {

// The longest file name that common file systems take: 255 bytes on Linux, 255 UTF-16 units on
// Windows, counted in the units of the name given. Wine on Linux refuses a longer one only by
// saying that the file was not found.
inline constexpr std::size_t longest_file_name = 255;

// One of the letters and digits a temporary name ends in, drawn at random.
[[nodiscard]] char random_name_letter();

// "NAME.XXXXXX" for the file name `target` (no folder; six random letters and digits), which a
// user recognises should a power cut leave it behind beside the file. Where that would be longer
// than a file name may be, or the system has said so (`too_long`), "shatterwick.XXXXXX" instead.
// `Name` is the platform's own form of a file name: bytes on POSIX, UTF-16 on Windows.
template <typename Name> [[nodiscard]] Name temporary_name(Name const& target, bool too_long = false)
{
    constexpr std::size_t random_letters = 6;
    bool const short_form = too_long || target.size() + 1 + random_letters > longest_file_name;
    using Unit = typename Name::value_type;
    Name name = short_form ? Name { 's', 'h', 'a', 't', 't', 'e', 'r', 'w', 'i', 'c', 'k' } : target;
    name += Unit { '.' };
    for (std::size_t i = 0; i < random_letters; ++i)
        name += static_cast<Unit>(random_name_letter());
    return name;
}

} // namespace shatterwick
