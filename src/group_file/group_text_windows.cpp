// The Windows back-end of group_text: the active ANSI code page, and CR LF line ends.

#include "group_file/code_page_conversion.h"
#include "group_file/group_text.h"
#include "group_file/group_text_backend.h"

#include <array>
#include <cstring>

namespace shatterwick {

namespace detail {

namespace {

bool is_continuation_byte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The bytes that can open a two-byte character of the code page; none in single-byte ones.
std::array<bool, 256> lead_bytes(UINT code_page)
{
    std::array<bool, 256> lead {};
    CPINFO info {};
    if (GetCPInfo(code_page, &info) && info.MaxCharSize == 2) {
        for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2)
            for (int byte = info.LeadByte[i]; byte <= info.LeadByte[i + 1]; ++byte)
                lead[static_cast<std::size_t>(byte)] = true;
    }
    return lead;
}

bool is_single_byte(UINT code_page)
{
    CPINFO info {};
    return GetCPInfo(code_page, &info) && info.MaxCharSize == 1;
}

bool append_wide(std::string_view chunk, UINT code_page, DWORD flags, std::wstring& wide)
{
    int const length = static_cast<int>(chunk.size());
    int const needed = MultiByteToWideChar(code_page, flags, chunk.data(), length, nullptr, 0);
    if (needed <= 0)
        return false;
    std::size_t const offset = wide.size();
    wide.resize(offset + static_cast<std::size_t>(needed));
    return MultiByteToWideChar(code_page, flags, chunk.data(), length, wide.data() + offset, needed) == needed;
}

// Appends `wide` in the code page; false if a character has no exact form there.
bool append_narrow(std::wstring_view wide, UINT code_page, std::string& bytes)
{
    if (wide.empty())
        return true;
    int const length = static_cast<int>(wide.size());
    // UTF-8 takes neither flags nor a default character.
    bool const utf8 = code_page == CP_UTF8;
    DWORD const flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL used_default = FALSE;
    BOOL* const used_default_ptr = utf8 ? nullptr : &used_default;
    int const needed
        = WideCharToMultiByte(code_page, flags, wide.data(), length, nullptr, 0, nullptr, used_default_ptr);
    if (needed <= 0 || used_default)
        return false;
    std::size_t const offset = bytes.size();
    bytes.resize(offset + static_cast<std::size_t>(needed));
    return WideCharToMultiByte(
               code_page, flags, wide.data(), length, bytes.data() + offset, needed, nullptr, used_default_ptr)
        == needed
        && !used_default;
}

// Every LF becomes CR LF.
void append_with_crlf(std::string_view text, std::string& bytes)
{
    for (std::size_t lf; (lf = text.find('\n')) != std::string_view::npos; text.remove_prefix(lf + 1))
        bytes.append(text.substr(0, lf)).append("\r\n");
    bytes.append(text);
}

} // namespace

std::size_t code_page_chunk_end(std::string_view bytes, UINT code_page, std::size_t limit)
{
    if (bytes.size() <= limit)
        return bytes.size();
    std::array<bool, 256> const lead = lead_bytes(code_page);
    // A trail byte can look like a lead byte, so walking back cannot tell them apart; but the byte
    // before a run of lead-like bytes ends a character, and the run then pairs up from its start.
    std::size_t run = 0;
    while (run < limit && lead[static_cast<unsigned char>(bytes[limit - 1 - run])])
        ++run;
    std::size_t const end = run % 2 == 1 ? limit - 1 : limit;
    return end > 0 ? end : limit;
}

std::size_t utf8_chunk_end(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    std::size_t end = limit;
    while (end > 0 && limit - end < 3 && is_continuation_byte(text[end]))
        --end;
    return end > 0 ? end : limit;
}

std::optional<std::string> decode_code_page(std::string_view bytes, UINT code_page, std::size_t chunk)
{
    bool const single_byte = is_single_byte(code_page);
    std::string text;
    std::wstring wide;
    while (!bytes.empty()) {
        std::size_t const length = code_page_chunk_end(bytes, code_page, chunk);
        wide.clear();
        if (!append_wide(bytes.substr(0, length), code_page, MB_ERR_INVALID_CHARS, wide))
            return std::nullopt;
        // Single-byte code pages map each byte they leave undefined to the C1 control of the same
        // value instead of failing, so such a control in the result marks an undecodable byte.
        if (single_byte)
            for (wchar_t c : wide)
                if (c >= 0x80 && c <= 0x9F)
                    return std::nullopt;
        if (!append_narrow(wide, CP_UTF8, text))
            return std::nullopt;
        bytes.remove_prefix(length);
    }
    return text;
}

bool encode_code_page(std::string_view text, UINT code_page, std::size_t chunk, std::string& bytes)
{
    std::wstring wide;
    while (!text.empty()) {
        std::size_t const length = utf8_chunk_end(text, chunk);
        wide.clear();
        if (!append_wide(text.substr(0, length), CP_UTF8, MB_ERR_INVALID_CHARS, wide)
            || !append_narrow(wide, code_page, bytes))
            return false;
        text.remove_prefix(length);
    }
    return true;
}

std::optional<std::string> decode_system_bytes(std::string bytes)
{
    UINT const code_page = GetACP();
    if (code_page == CP_UTF8)
        return is_valid_utf8(bytes) ? std::optional<std::string>(std::move(bytes)) : std::nullopt;
    return decode_code_page(bytes, code_page, conversion_chunk);
}

} // namespace detail

namespace {

// Code page 65001 needs no conversion, only the line ends.
class Utf8Encoder final : public detail::SystemEncoder {
public:
    bool encode(std::string_view whole_characters, std::string& bytes) override
    {
        detail::append_with_crlf(whole_characters, bytes);
        return true;
    }

    bool finish(std::string&) override { return true; }
};

class CodePageEncoder final : public detail::SystemEncoder {
public:
    explicit CodePageEncoder(UINT code_page_to_use)
        : code_page(code_page_to_use)
    {
    }

    // LF is a whole character in every ANSI code page, so line ends can follow the conversion.
    bool encode(std::string_view whole_characters, std::string& bytes) override
    {
        converted.clear();
        if (!detail::encode_code_page(whole_characters, code_page, detail::conversion_chunk, converted))
            return false;
        detail::append_with_crlf(converted, bytes);
        return true;
    }

    bool finish(std::string&) override { return true; }

private:
    UINT code_page;
    std::string converted; // Reused from piece to piece.
};

} // namespace

std::unique_ptr<detail::SystemEncoder> detail::make_system_encoder()
{
    UINT const code_page = GetACP();
    if (code_page == CP_UTF8)
        return std::make_unique<Utf8Encoder>();
    return std::make_unique<CodePageEncoder>(code_page);
}

} // namespace shatterwick
