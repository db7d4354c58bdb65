#pragma once

// UTF-8, the encoding of group text: what a byte is within a character, where a text may be cut,
// and the strict check that a file's bytes are text. No Qt, no files.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace shatterwick {

// A byte inside a character, never the first of one. Inline: the rewriting counts characters with
// it without linking the conversions.
inline bool is_continuation_byte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Strict UTF-8: no overlong forms, surrogates, code points above U+10FFFF or cut-off sequences.
[[nodiscard]] bool is_valid_utf8(std::string_view bytes);

namespace detail {

// The length of the longest prefix of `text` that does not end inside a UTF-8 character.
[[nodiscard]] std::size_t whole_utf8_prefix(std::string_view text);

// The code point of the UTF-8 character at the start of `text`, which must not be empty, and its
// length; length 0 if the bytes are not one valid character.
[[nodiscard]] std::pair<char32_t, std::size_t> next_code_point(std::string_view text);

// Writes the UTF-8 form of a code point at `out`, which has room for it (three bytes below U+10000,
// four above), and returns the place after it. Inline: the table decoders write a character with it
// for each byte past ASCII.
inline char* write_utf8(char32_t code_point, char* out)
{
    if (code_point < 0x80) {
        *out++ = static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        *out++ = static_cast<char>(0xC0 | (code_point >> 6));
        *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (code_point >> 12));
        *out++ = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (code_point >> 18));
        *out++ = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
    }
    return out;
}

// Appends the UTF-8 form of a code point to `text`.
inline void append_utf8(char32_t code_point, std::string& text)
{
    char form[4];
    text.append(form, write_utf8(code_point, form));
}

} // namespace detail

} // namespace shatterwick
