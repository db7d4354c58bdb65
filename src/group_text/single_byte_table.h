#pragma once

// The tables of a single-byte Windows code page (Windows only): each byte's UTF-8 form and the way
// back, built once from the system's own conversion, so that converting a character is a look-up
// instead of a call into the system. Private to group_text.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace shatterwick::detail {

class SingleByteTable {
public:
    // A byte's character in UTF-8, of length 0 where the code page leaves the byte undefined.
    struct Utf8Form {
        std::array<char, 3> bytes {};
        std::size_t length { 0 };
    };

    // `code_page` must be a single-byte one.
    explicit SingleByteTable(UINT code_page);

    [[nodiscard]] Utf8Form const& utf8_of(char byte) const { return utf8_of_byte[static_cast<unsigned char>(byte)]; }
    // The byte that stands for the character, if the code page has one.
    [[nodiscard]] std::optional<char> byte_of(char32_t code_point) const;

private:
    std::array<Utf8Form, 256> utf8_of_byte;
    // The way back, sorted by code point, with the characters of two UTF-8 bytes (where nearly all
    // of a code page's letters are) also found at once by their code point.
    std::vector<std::pair<char32_t, char>> byte_of_code_point;
    static constexpr char32_t two_byte_forms_end = 0x800;
    std::array<std::int16_t, two_byte_forms_end> byte_of_two_byte_form; // -1 where there is none.
};

} // namespace shatterwick::detail
