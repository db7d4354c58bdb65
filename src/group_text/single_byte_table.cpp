/*
 * Fills and reads the two directions of a byte-to-character table. The setters fill each direction
 * separately, and decode and encode then go through it one character at a time. Code points below
 * 0x800 are answered from a direct array, the others by binary search in a sorted vector.
 */
#include "group_text/single_byte_table.h"

#include "group_text/utf8.h"

#include <algorithm>

namespace shatterwick::detail {

SingleByteTable::WayBack::const_iterator SingleByteTable::place_of(char32_t code_point) const
{
    return std::lower_bound(byte_of_code_point.begin(), byte_of_code_point.end(), code_point,
        [](auto const& entry, char32_t wanted) { return entry.first < wanted; });
}

bool SingleByteTable::set_utf8_of(char byte, std::string_view utf8)
{
    // The unsigned cast keeps bytes from 0x80 up from becoming negative indexes.
    Utf8Form& form = utf8_of_byte[static_cast<unsigned char>(byte)];
    if (utf8.size() > form.bytes.size())
        return false;
    std::copy(utf8.begin(), utf8.end(), form.bytes.begin());
    form.length = utf8.size();
    return true;
}

void SingleByteTable::set_byte_of(char32_t code_point, char byte)
{
    auto const place = place_of(code_point);
    if (place != byte_of_code_point.end() && place->first == code_point)
        return;
    // Inserting at the lower bound keeps the vector sorted, which place_of depends on.
    byte_of_code_point.emplace(place, code_point, byte);
    // Stored unsigned, so byte 0xE9 becomes 233 and cannot be mistaken for the -1 that means no
    // byte.
    if (code_point < two_byte_forms_end)
        byte_of_two_byte_form[code_point] = static_cast<unsigned char>(byte);
}

std::optional<char> SingleByteTable::byte_of(char32_t code_point) const
{
    if (code_point < two_byte_forms_end) {
        std::int16_t const byte = byte_of_two_byte_form[code_point];
        return byte < 0 ? std::nullopt : std::optional<char>(static_cast<char>(byte));
    }
    auto const found = place_of(code_point);
    if (found == byte_of_code_point.end() || found->first != code_point)
        return std::nullopt;
    return found->second;
}

bool SingleByteTable::decode(std::string_view bytes, std::string& text) const
{
    for (char const byte : bytes) {
        Utf8Form const& form = utf8_of(byte);
        // Text appended before the undefined byte stays in `text`.
        if (form.length == 0)
            return false;
        text.append(form.bytes.data(), form.length);
    }
    return true;
}

std::size_t SingleByteTable::encode(std::string_view characters, std::string& bytes) const
{
    std::size_t taken = 0;
    while (taken < characters.size()) {
        auto const [code_point, length] = next_code_point(characters.substr(taken));
        // A length of 0 ends the loop just as a missing byte does. With 'a' and a two-byte
        // character in the table and a three-byte one not, the result is 3.
        std::optional<char> const byte = length == 0 ? std::nullopt : byte_of(code_point);
        if (!byte)
            break;
        bytes += *byte;
        taken += length;
    }
    return taken;
}

} // namespace shatterwick::detail
