#pragma once

// The tables of a double-byte Windows code page (932, 936, 949, 950; Windows only): the character of
// each single byte and of each lead and trail byte pair, and the way back, built once per code
// page from the system's own conversion, so that converting a character is a look-up instead of a
// call into the system. Private to group_text.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace shatterwick::detail {

class DoubleByteTable {
public:
    // `lead` marks the code page's lead bytes.
    DoubleByteTable(UINT code_page, std::array<bool, 256> const& lead);

    // The character of a byte that is no lead byte; 0 where the code page has none.
    [[nodiscard]] char16_t of_byte(unsigned char byte) const { return of_single[byte]; }
    // The character of a lead byte and its trail byte; 0 where the code page has none.
    [[nodiscard]] char16_t of_pair(unsigned char lead, unsigned char trail) const
    {
        return of_pairs[static_cast<std::size_t>(lead) << 8 | trail];
    }
    // The bytes for a character below U+10000, the lead byte in the high half; below 0x100 a
    // single byte; 0 where the code page has no exact form.
    [[nodiscard]] std::uint16_t bytes_of(char32_t code_point) const
    {
        return code_point < back.size() ? back[code_point] : std::uint16_t { 0 };
    }

    // The table of a code page, built on first use and kept for the life of the program.
    [[nodiscard]] static DoubleByteTable const& of_code_page(UINT code_page, std::array<bool, 256> const& lead);

private:
    std::array<char16_t, 256> of_single {};
    std::vector<char16_t> of_pairs; // Indexed by lead byte * 256 + trail byte.
    std::vector<std::uint16_t> back; // Indexed by code point, below U+10000.
};

} // namespace shatterwick::detail
