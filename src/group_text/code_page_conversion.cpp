#include "group_text/code_page_conversion.h"

#include "group_text/line_ends.h"
#include "group_text/string_room.h"
#include "group_text/utf8.h"
#include "group_text/word_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace shatterwick::detail {

namespace {

// `bytes` in the code page `from` as UTF-16 in `wide`, strictly; false if a byte sequence is not
// valid there or there is nothing to convert.
bool to_wide(UINT from, std::string_view bytes, std::wstring& wide)
{
    int const length = static_cast<int>(bytes.size());
    int const needed = MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    if (needed <= 0)
        return false;
    wide.resize(static_cast<std::size_t>(needed));
    return MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, bytes.data(), length, wide.data(), needed) == needed;
}

// The end of the span of non-ASCII UTF-8 at `from`, at most `limit` bytes long unless the first
// character alone is longer; it ends on a character boundary, since ASCII bytes never stand inside
// a character.
std::size_t utf8_span_end(std::string_view text, std::size_t from, std::size_t limit)
{
    std::size_t end = from;
    while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) {
        std::size_t next = end + 1;
        while (next < text.size() && is_continuation_byte(text[next]))
            ++next;
        if (next - from > limit && end > from)
            break;
        end = next;
    }
    return end;
}

// The tables of a single-byte code page, from the system's own conversion of each byte and back.
SingleByteTable single_byte_table_of(UINT code_page)
{
    SingleByteTable table;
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
        // One UTF-16 unit, below U+10000: three bytes at most, which a table's form holds.
        char form[4];
        (void)table.set_utf8_of(byte, std::string_view(form, write_utf8(code_point, form)));
        // The way back is the system's too: where two bytes decode to one character, it picks.
        char encoded[2] {};
        BOOL used_default = FALSE;
        if (WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, decoded, 1, encoded, 2, nullptr, &used_default) == 1
            && !used_default && encoded[0] == byte)
            table.set_byte_of(code_point, byte);
    }
    return table;
}

// Appends the UTF-8 form of `bytes` in one pass, in room made once, eight bytes at a time up to
// each byte past ASCII. There `other` reads one character, writes its UTF-8 form (at most three
// bytes for each byte it reads) and moves both places on, or says it is none, which fails the call.
template <typename Other> bool decode_past_ascii(std::string_view bytes, std::string& text, Other other)
{
    bool decoded = true;
    append_in_room(text, bytes.size() + 2 * count_non_ascii(bytes), [&](char* const room) -> std::size_t {
        char* out = room;
        char const* in = bytes.data();
        char const* const end = in + bytes.size();
        auto const one = [&] {
            if (static_cast<unsigned char>(*in) < 0x80) {
                *out++ = *in++;
                return true;
            }
            return other(in, end, out);
        };
        while (decoded && end - in >= 8) {
            std::uint64_t const word = word_at(in);
            std::uint64_t const others = word & 0x8080808080808080u;
            std::memcpy(out, &word, sizeof word);
            std::size_t const before = first_marked(others);
            in += before;
            out += before;
            if (others != 0)
                decoded = one();
        }
        while (decoded && in < end)
            decoded = one();
        return decoded ? static_cast<std::size_t>(out - room) : 0;
    });
    return decoded;
}

} // namespace

CodePage::CodePage(UINT code_page_to_use, std::size_t span_limit)
    : code_page(code_page_to_use)
    , span(std::max<std::size_t>(span_limit, 2))
{
    CPINFO info {};
    bool const known = GetCPInfo(code_page, &info) != FALSE;
    if (known) {
        single_byte = info.MaxCharSize == 1;
        if (info.MaxCharSize == 2)
            for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2)
                for (int byte = info.LeadByte[i]; byte <= info.LeadByte[i + 1]; ++byte)
                    lead[static_cast<std::size_t>(byte)] = true;
    }
    ascii_passes = true;
    for (int value = 0; value < 0x80 && ascii_passes; ++value) {
        char const byte = static_cast<char>(value);
        wchar_t decoded[2] {};
        ascii_passes = !lead[static_cast<std::size_t>(value)]
            && MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, &byte, 1, decoded, 2) == 1
            && decoded[0] == static_cast<wchar_t>(value);
    }
    if (single_byte)
        table = single_byte_table_of(code_page);
    else if (known && ascii_passes && info.MaxCharSize == 2)
        double_byte = &DoubleByteTable::of_code_page(code_page, lead);
}

std::size_t CodePage::whole_prefix(std::string_view bytes) const
{
    // A trail byte can look like a lead byte, so walking back cannot tell them apart; but the byte
    // before a run of lead-like bytes ends a character, and the run then pairs up from its start.
    std::size_t run = 0;
    while (run < bytes.size() && lead[static_cast<unsigned char>(bytes[bytes.size() - 1 - run])])
        ++run;
    return run % 2 == 1 ? bytes.size() - 1 : bytes.size();
}

std::size_t CodePage::non_ascii_span_end(std::string_view bytes, std::size_t from) const
{
    std::size_t end = from;
    while (end < bytes.size() && end - from < span && (!ascii_passes || static_cast<unsigned char>(bytes[end]) >= 0x80))
        end += lead[static_cast<unsigned char>(bytes[end])] ? std::size_t { 2 } : std::size_t { 1 };
    return std::min(end, bytes.size());
}

bool CodePage::decode(std::string_view bytes, std::string& text)
{
    if (single_byte && ascii_passes)
        return decode_by_table(bytes, text);
    if (double_byte)
        return decode_by_double_byte_table(bytes, text);
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t const ascii_end = ascii_passes ? ascii_run_end(bytes, at) : at;
        text.append(bytes.substr(at, ascii_end - at));
        at = ascii_end;
        if (at == bytes.size())
            break;
        std::size_t const end = non_ascii_span_end(bytes, at);
        if (!decode_span(bytes.substr(at, end - at), text))
            return false;
        at = end;
    }
    return true;
}

bool CodePage::decode_by_table(std::string_view bytes, std::string& text) const
{
    return decode_past_ascii(bytes, text, [this](char const*& in, char const*, char*& out) {
        SingleByteTable::Utf8Form const& form = table->utf8_of(*in++);
        std::memcpy(out, form.bytes.data(), form.bytes.size());
        out += form.length;
        return form.length != 0;
    });
}

// A lead byte and the byte after it are one character, whatever that byte is.
bool CodePage::decode_by_double_byte_table(std::string_view bytes, std::string& text) const
{
    return decode_past_ascii(bytes, text, [this](char const*& in, char const* end, char*& out) {
        auto const byte = static_cast<unsigned char>(*in++);
        char16_t character = 0;
        if (!lead[byte])
            character = double_byte->of_byte(byte);
        else if (in < end)
            character = double_byte->of_pair(byte, static_cast<unsigned char>(*in++));
        if (character == 0)
            return false;
        out = write_utf8(character, out);
        return true;
    });
}

bool CodePage::decode_span(std::string_view bytes, std::string& text)
{
    if (single_byte)
        return table->decode(bytes, text);
    if (!to_wide(code_page, bytes, wide))
        return false;
    int const needed = static_cast<int>(wide.size());
    int const utf8_length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), needed, nullptr, 0, nullptr, nullptr);
    if (utf8_length <= 0)
        return false;
    std::size_t const offset = text.size();
    text.resize(offset + static_cast<std::size_t>(utf8_length));
    return WideCharToMultiByte(CP_UTF8, 0, wide.data(), needed, text.data() + offset, utf8_length, nullptr, nullptr)
        == utf8_length;
}

bool CodePage::encode(std::string_view text, std::string& bytes)
{
    if (single_byte && ascii_passes) {
        // One pass: every character takes one byte, never more than its UTF-8 form.
        return append_with_crlf(text, bytes, [this](char const*& in, char const* end, char*& out) {
            auto const [code_point, length] = next_code_point(std::string_view(in, static_cast<std::size_t>(end - in)));
            auto const byte = length == 0 ? std::nullopt : table->byte_of(code_point);
            if (!byte)
                return false;
            *out++ = *byte;
            in += length;
            return true;
        });
    }
    if (double_byte) {
        // A character of two or three UTF-8 bytes takes one or two bytes; one of four has no form.
        return append_with_crlf(text, bytes, [this](char const*& in, char const* end, char*& out) {
            auto const [code_point, length] = next_code_point(std::string_view(in, static_cast<std::size_t>(end - in)));
            std::uint16_t const form = length == 0 ? std::uint16_t { 0 } : double_byte->bytes_of(code_point);
            if (form == 0)
                return false;
            if (form > 0xFF)
                *out++ = static_cast<char>(form >> 8);
            *out++ = static_cast<char>(form & 0xFF);
            in += length;
            return true;
        });
    }
    for (std::size_t at = 0; at < text.size();) {
        std::size_t const ascii_end = ascii_passes ? ascii_run_end(text, at) : at;
        append_with_crlf(text.substr(at, ascii_end - at), bytes);
        at = ascii_end;
        if (at == text.size())
            break;
        std::size_t end = utf8_span_end(text, at, span);
        if (!ascii_passes) {
            // Everything goes through the conversion, the line ends too.
            end = std::min(text.find('\n', at), text.size());
            if (end == at) {
                if (!encode_span("\r\n", bytes))
                    return false;
                at = end + 1;
                continue;
            }
        }
        if (!encode_span(text.substr(at, end - at), bytes))
            return false;
        at = end;
    }
    return true;
}

bool CodePage::encode_span(std::string_view text, std::string& bytes)
{
    if (single_byte)
        return table->encode(text, bytes) == text.size();
    if (!to_wide(CP_UTF8, text, wide))
        return false;
    int const needed = static_cast<int>(wide.size());
    BOOL used_default = FALSE;
    int const narrow_length
        = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), needed, nullptr, 0, nullptr, &used_default);
    if (narrow_length <= 0 || used_default)
        return false;
    std::size_t const offset = bytes.size();
    bytes.resize(offset + static_cast<std::size_t>(narrow_length));
    return WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), needed, bytes.data() + offset,
               narrow_length, nullptr, &used_default)
        == narrow_length
        && !used_default;
}

} // namespace shatterwick::detail
