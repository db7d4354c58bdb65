#pragma once

// Tests on text eight bytes at a time, for the loops of the conversions and the rewriting's search:
// group text is mostly ASCII in short lines, where a call to the C runtime per line (some runtimes'
// memchr is a plain byte loop) costs more than the line, and a byte loop up to each line end costs
// more than the line's words. Private to group_text and the rewriting (damage).

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace shatterwick::detail {

// The byte places below read the first byte of a word as its lowest.
static_assert(std::endian::native == std::endian::little);

// The eight bytes at `at`, which must all lie inside the text.
inline std::uint64_t word_at(char const* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// The high bit of every byte of the word that is `byte`, and no other bit: no carry runs from one
// byte into the next, so a byte beside a match is never marked with it.
inline std::uint64_t bytes_equal_to(std::uint64_t word, char byte)
{
    constexpr std::uint64_t low_bits = 0x7F7F7F7F7F7F7F7Fu;
    std::uint64_t const zero_where_equal = word ^ (0x0101010101010101u * static_cast<unsigned char>(byte));
    return ~(((zero_where_equal & low_bits) + low_bits) | zero_where_equal | low_bits);
}

// The place in its word of the first byte a mask of bytes_equal_to marks; 8 if it marks none.
inline std::size_t first_marked(std::uint64_t marks)
{
    return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
}

// How many bytes of `text` a test marks: `marks` gives the high bit of each byte of a word that it
// marks, and no other bit.
template <typename Marks> std::size_t count_marked(std::string_view text, Marks marks)
{
    std::size_t count = 0;
    std::size_t at = 0;
    for (; text.size() - at >= 8; at += 8)
        // One bit a byte: the multiplication sums the bytes into the top one.
        count += static_cast<std::size_t>(((marks(word_at(text.data() + at)) >> 7) * 0x0101010101010101u) >> 56);
    for (; at < text.size(); ++at)
        count += (marks(std::uint64_t { static_cast<unsigned char>(text[at]) }) & 0x80) != 0 ? 1u : 0u;
    return count;
}

// How many times `byte` stands in `text`.
inline std::size_t count_byte(std::string_view text, char byte)
{
    return count_marked(text, [byte](std::uint64_t word) { return bytes_equal_to(word, byte); });
}

// How many bytes of `text` are 0x80 or more.
inline std::size_t count_non_ascii(std::string_view text)
{
    return count_marked(text, [](std::uint64_t word) { return word & 0x8080808080808080u; });
}

// The end of the run of bytes below 0x80 that starts at `from`: four words at a time while the run
// lasts, as most of a text is such runs, then a word, then a byte.
inline std::size_t ascii_run_end(std::string_view bytes, std::size_t from)
{
    constexpr std::uint64_t high_bits = 0x8080808080808080u;
    for (char const* at = bytes.data() + from; bytes.size() - from >= 32; at += 32, from += 32)
        if (((word_at(at) | word_at(at + 8) | word_at(at + 16) | word_at(at + 24)) & high_bits) != 0)
            break;
    while (bytes.size() - from >= 8 && (word_at(bytes.data() + from) & high_bits) == 0)
        from += 8;
    while (from < bytes.size() && static_cast<unsigned char>(bytes[from]) < 0x80)
        ++from;
    return from;
}

// The first `byte` in `text` at or after `from`, or npos.
inline std::size_t find_byte(std::string_view text, char byte, std::size_t from)
{
    std::size_t at = from;
    for (; at <= text.size() && text.size() - at >= 8; at += 8)
        if (std::uint64_t const marks = bytes_equal_to(word_at(text.data() + at), byte))
            return at + first_marked(marks);
    for (; at < text.size(); ++at)
        if (text[at] == byte)
            return at;
    return std::string_view::npos;
}

} // namespace shatterwick::detail
