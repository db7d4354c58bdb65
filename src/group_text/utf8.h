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

// Appends the UTF-8 form of a code point to `text`.
void append_utf8(char32_t code_point, std::string& text);

} // namespace detail

} // namespace shatterwick
