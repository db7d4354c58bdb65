#pragma once

// Tests on text eight bytes at a time, for the loops of the conversions: group text is mostly
// ASCII in short lines, where a call to the C runtime per line (some runtimes' memchr is a plain
// byte loop) costs more than the line. Private to group_file.

#include <cstdint>
#include <cstring>
#include <string_view>

namespace shatterwick::detail {

inline bool is_continuation_byte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The eight bytes at `at`, which must all lie inside the text.
inline std::uint64_t word_at(char const* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// True if one of the word's bytes is `byte`.
inline bool word_holds(std::uint64_t word, char byte)
{
    std::uint64_t const matches_zeroed = word ^ (0x0101010101010101u * static_cast<unsigned char>(byte));
    return ((matches_zeroed - 0x0101010101010101u) & ~matches_zeroed & 0x8080808080808080u) != 0;
}

// The end of the run of bytes below 0x80 that starts at `from`.
inline std::size_t ascii_run_end(std::string_view bytes, std::size_t from)
{
    while (bytes.size() - from >= 8 && (word_at(bytes.data() + from) & 0x8080808080808080u) == 0)
        from += 8;
    while (from < bytes.size() && static_cast<unsigned char>(bytes[from]) < 0x80)
        ++from;
    return from;
}

} // namespace shatterwick::detail
