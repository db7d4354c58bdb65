#pragma once

// What iconv makes of a whole text in one call, the plain statement that the tests and the fuzz
// targets hold group_text's conversions against, which go a slice at a time and copy ASCII past
// iconv. Header-only and without Qt. POSIX only.

#include "group_text/iconv_conversion.h"

#include <algorithm>
#include <cstddef>
#include <iconv.h>
#include <optional>
#include <string>
#include <string_view>

namespace shatterwick::testing_support {

// One iconv converter, asked about one whole text after the other.
class WholeIconv {
public:
    WholeIconv(char const* to, char const* from)
        : converter(to, from)
    {
    }

    [[nodiscard]] bool is_open() const { return converter.is_open(); }

    // The text as iconv gives it from one call on all of it and one that ends it; nullopt where
    // iconv refuses any of it.
    std::optional<std::string> convert(std::string_view text)
    {
        if (!is_open())
            return std::nullopt;
        iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(text.data());
        std::size_t in_left = text.size();
        // No glibc codeset takes more than four bytes for a byte of UTF-8, or the other way; where
        // one did, iconv would refuse the text for want of room, which fails any comparison.
        room.resize(std::max(room.size(), 4 * text.size() + 64));
        char* out_pos = room.data();
        std::size_t out_left = room.size();
        if (iconv(converter.get(), &in, &in_left, &out_pos, &out_left) == static_cast<std::size_t>(-1))
            return std::nullopt;
        char const* const before_end = out_pos;
        if (iconv(converter.get(), nullptr, nullptr, &out_pos, &out_left) == static_cast<std::size_t>(-1))
            return std::nullopt;
        held = out_pos != before_end;
        return std::string(room.data(), static_cast<std::size_t>(out_pos - room.data()));
    }

    // Whether the last text that converted gave some of its output only at its end: a character
    // kept back to see what follows it, or a shift back to the initial state.
    [[nodiscard]] bool held_back() const { return held; }

private:
    detail::Converter converter;
    std::string room; // Kept from text to text.
    bool held { false };
};

} // namespace shatterwick::testing_support
