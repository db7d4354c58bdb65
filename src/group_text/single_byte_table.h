#pragma once

// The tables of a single-byte codeset: each byte's character in UTF-8 and the byte of each
// character, so that converting a character is a look-up instead of a call into the system. Each
// platform builds them once from its own conversion: POSIX from iconv (codeset_forms), Windows from
// the code page (code_page_conversion). Private to group_text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shatterwick::detail {

class SingleByteTable {
public:
    // A byte's character in UTF-8, of length 0 where the codeset leaves the byte undefined.
    struct Utf8Form {
        std::array<char, 3> bytes {};
        std::size_t length { 0 };
    };

    // The builder's two calls, one for each answer of the system. Gives `byte` the character
    // `utf8`; false, leaving the byte undefined, where that is longer than a form holds (three bytes,
    // which every character below U+10000 takes at most).
    [[nodiscard]] bool set_utf8_of(char byte, std::string_view utf8);
    // The character `code_point` is written as `byte`; where a character comes again, the first
    // answer stands.
    void set_byte_of(char32_t code_point, char byte);

    [[nodiscard]] Utf8Form const& utf8_of(char byte) const { return utf8_of_byte[static_cast<unsigned char>(byte)]; }
    // The byte that stands for the character, if the codeset has one.
    [[nodiscard]] std::optional<char> byte_of(char32_t code_point) const;

    // Appends the text of `bytes`; false at a byte that is no character.
    [[nodiscard]] bool decode(std::string_view bytes, std::string& text) const;
    // Appends the bytes of the whole UTF-8 characters that open `characters`, as far as the table
    // has them, and returns how much of `characters` it took.
    [[nodiscard]] std::size_t encode(std::string_view characters, std::string& bytes) const;

private:
    using WayBack = std::vector<std::pair<char32_t, char>>;
    // Where the code point stands in the way back, or would.
    [[nodiscard]] WayBack::const_iterator place_of(char32_t code_point) const;

    std::array<Utf8Form, 256> utf8_of_byte;
    // The way back, sorted by code point, with the characters of two UTF-8 bytes (where nearly all
    // of a codeset's letters are) also found at once by their code point.
    WayBack byte_of_code_point;
    static constexpr char32_t two_byte_forms_end = 0x800;
    std::array<std::int16_t, two_byte_forms_end> byte_of_two_byte_form = no_bytes(); // -1 where there is none.

    static constexpr std::array<std::int16_t, two_byte_forms_end> no_bytes()
    {
        std::array<std::int16_t, two_byte_forms_end> none {};
        none.fill(-1);
        return none;
    }
};

} // namespace shatterwick::detail
