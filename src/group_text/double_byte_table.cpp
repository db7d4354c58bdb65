#include "group_text/double_byte_table.h"

#include <map>
#include <memory>
#include <mutex>

namespace shatterwick::detail {

namespace {

// The system's character for one byte or one pair, strictly; 0 if it is none, or not one UTF-16 unit.
char16_t system_character(UINT code_page, char const* bytes, int length)
{
    wchar_t decoded[2] {};
    if (MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes, length, decoded, 2) != 1)
        return 0;
    auto const character = static_cast<char16_t>(decoded[0]);
    return character >= 0xD800 && character <= 0xDFFF ? char16_t { 0 } : character;
}

// The bytes the system writes for a character, with no best-fit stand-in; 0 if it has none.
std::uint16_t system_bytes(UINT code_page, char16_t character)
{
    wchar_t const wide = static_cast<wchar_t>(character);
    unsigned char encoded[2] {};
    BOOL used_default = FALSE;
    int const length = WideCharToMultiByte(
        code_page, WC_NO_BEST_FIT_CHARS, &wide, 1, reinterpret_cast<char*>(encoded), 2, nullptr, &used_default);
    if (used_default || length < 1)
        return 0;
    return length == 1 ? encoded[0] : static_cast<std::uint16_t>(encoded[0] << 8 | encoded[1]);
}

} // namespace

DoubleByteTable::DoubleByteTable(UINT code_page, std::array<bool, 256> const& lead)
    : of_pairs(std::size_t { 1 } << 16)
    , back(std::size_t { 1 } << 16)
{
    for (int value = 0x80; value < 0x100; ++value) {
        if (lead[static_cast<std::size_t>(value)]) {
            for (int trail = 0; trail < 0x100; ++trail) {
                char const pair[2] = { static_cast<char>(value), static_cast<char>(trail) };
                of_pairs[static_cast<std::size_t>(value) << 8 | static_cast<std::size_t>(trail)]
                    = system_character(code_page, pair, 2);
            }
        } else {
            char const byte = static_cast<char>(value);
            of_single[static_cast<std::size_t>(value)] = system_character(code_page, &byte, 1);
        }
    }
    // The way back is asked for every character, not inferred from the way there: where two byte
    // forms decode to one character the system picks, and it writes some characters that no byte
    // decodes to (932 writes U+F8F0 as A0).
    for (char32_t character = 0x80; character < back.size(); ++character)
        if (character < 0xD800 || character > 0xDFFF)
            back[character] = system_bytes(code_page, static_cast<char16_t>(character));
    for (int value = 0; value < 0x80; ++value)
        of_single[static_cast<std::size_t>(value)] = static_cast<char16_t>(value);
}

DoubleByteTable const& DoubleByteTable::of_code_page(UINT code_page, std::array<bool, 256> const& lead)
{
    static std::mutex guard;
    static std::map<UINT, std::unique_ptr<DoubleByteTable const>> built;
    std::lock_guard const lock(guard);
    auto& table = built[code_page];
    if (!table)
        table = std::make_unique<DoubleByteTable const>(code_page, lead);
    return *table;
}

} // namespace shatterwick::detail
