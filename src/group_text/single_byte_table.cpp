#include "group_text/single_byte_table.h"

#include "group_text/utf8.h"

#include <algorithm>
#include <string>

namespace shatterwick::detail {

SingleByteTable::SingleByteTable(UINT code_page)
{
    // Single-byte code pages map each byte they leave undefined to the C1 control of the same value
    // instead of failing, so such a control marks an undefined byte.
    for (int value = 0; value < 256; ++value) {
        char const byte = static_cast<char>(value);
        wchar_t decoded[2] {};
        if (MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, &byte, 1, decoded, 2) != 1)
            continue;
        auto const code_point = static_cast<char32_t>(decoded[0]);
        if ((code_point >= 0x80 && code_point <= 0x9F) || (code_point >= 0xD800 && code_point <= 0xDFFF))
            continue;
        std::string form;
        append_utf8(code_point, form);
        Utf8Form& table_form = utf8_of_byte[static_cast<std::size_t>(value)];
        std::copy(form.begin(), form.end(), table_form.bytes.begin());
        table_form.length = form.size();
        // The way back is the system's too: where two bytes decode to one character, it picks.
        char encoded[2] {};
        BOOL used_default = FALSE;
        if (WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, decoded, 1, encoded, 2, nullptr, &used_default) == 1
            && !used_default && encoded[0] == byte)
            byte_of_code_point.emplace_back(code_point, byte);
    }
    std::sort(byte_of_code_point.begin(), byte_of_code_point.end());
    byte_of_two_byte_form.fill(-1);
    for (auto const& [code_point, byte] : byte_of_code_point)
        if (code_point < two_byte_forms_end)
            byte_of_two_byte_form[code_point] = static_cast<unsigned char>(byte);
}

std::optional<char> SingleByteTable::byte_of(char32_t code_point) const
{
    if (code_point < two_byte_forms_end) {
        std::int16_t const byte = byte_of_two_byte_form[code_point];
        return byte < 0 ? std::nullopt : std::optional<char>(static_cast<char>(byte));
    }
    auto const found = std::lower_bound(byte_of_code_point.begin(), byte_of_code_point.end(), code_point,
        [](auto const& entry, char32_t wanted) { return entry.first < wanted; });
    if (found == byte_of_code_point.end() || found->first != code_point)
        return std::nullopt;
    return found->second;
}

} // namespace shatterwick::detail
