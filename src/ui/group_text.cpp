#include "ui/group_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <cerrno>
#include <iconv.h>
#include <langinfo.h>
#endif

namespace shatterwick {

namespace {

bool in_range(unsigned char c, unsigned char low, unsigned char high)
{
    return c >= low && c <= high;
}

std::string to_lf_line_ends(std::string text)
{
    // Compacts in place: the text only shrinks, so no second buffer is needed.
    std::size_t read = text.find('\r');
    if (read == std::string::npos)
        return text;
    std::size_t write = read;
    while (read < text.size()) {
        std::size_t const next_cr = std::min(text.find('\r', read), text.size());
        std::memmove(text.data() + write, text.data() + read, next_cr - read);
        write += next_cr - read;
        if (next_cr == text.size())
            break;
        text[write++] = '\n';
        read = next_cr + 1;
        if (read < text.size() && text[read] == '\n')
            ++read;
    }
    text.resize(write);
    return text;
}

#if defined(_WIN32)

std::string to_crlf_line_ends(std::string_view text)
{
    std::string result;
    result.reserve(text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    std::size_t start = 0;
    for (std::size_t lf; (lf = text.find('\n', start)) != std::string_view::npos; start = lf + 1)
        result.append(text.substr(start, lf - start)).append("\r\n");
    result.append(text.substr(start));
    return result;
}

constexpr std::size_t conversion_chunk = std::size_t { 1 } << 28;

// Windows' conversions take int lengths, so long texts go in chunks that end behind an LF,
// which no code page uses inside a multi-byte character. FIXME: a single line longer than a
// chunk (256 MiB) is cut where the chunk ends, which can split a character.
template <typename Convert> bool convert_in_chunks(std::string_view text, Convert convert)
{
    while (!text.empty()) {
        std::size_t length = text.size();
        if (length > conversion_chunk) {
            std::size_t const lf = text.substr(0, conversion_chunk).rfind('\n');
            length = lf == std::string_view::npos ? conversion_chunk : lf + 1;
        }
        if (!convert(text.substr(0, length)))
            return false;
        text.remove_prefix(length);
    }
    return true;
}

std::wstring to_wide(std::string_view bytes, UINT code_page, DWORD flags, bool& ok)
{
    std::wstring wide;
    ok = convert_in_chunks(bytes, [&](std::string_view chunk) {
        int const length = static_cast<int>(chunk.size());
        int const needed = MultiByteToWideChar(code_page, flags, chunk.data(), length, nullptr, 0);
        if (needed <= 0)
            return false;
        std::size_t const offset = wide.size();
        wide.resize(offset + static_cast<std::size_t>(needed));
        return MultiByteToWideChar(code_page, flags, chunk.data(), length, wide.data() + offset, needed) == needed;
    });
    return wide;
}

std::string from_wide(std::wstring_view wide, UINT code_page)
{
    std::string bytes;
    while (!wide.empty()) {
        std::size_t length = std::min(wide.size(), conversion_chunk);
        // Keep a surrogate pair together.
        if (length < wide.size() && wide[length - 1] >= 0xD800 && wide[length - 1] <= 0xDBFF)
            --length;
        int const count = static_cast<int>(length);
        int const needed = WideCharToMultiByte(code_page, 0, wide.data(), count, nullptr, 0, nullptr, nullptr);
        std::size_t const offset = bytes.size();
        bytes.resize(offset + static_cast<std::size_t>(needed));
        WideCharToMultiByte(code_page, 0, wide.data(), count, bytes.data() + offset, needed, nullptr, nullptr);
        wide.remove_prefix(length);
    }
    return bytes;
}

std::optional<std::string> decode_system_bytes(std::string_view bytes)
{
    UINT const code_page = GetACP();
    if (code_page == CP_UTF8)
        return is_valid_utf8(bytes) ? std::optional<std::string>(bytes) : std::nullopt;
    bool ok = false;
    std::wstring const wide = to_wide(bytes, code_page, MB_ERR_INVALID_CHARS, ok);
    if (!ok)
        return std::nullopt;
    // Single-byte code pages map each byte they leave undefined to the C1 control of the same
    // value instead of failing, so such a control in the result marks an undecodable byte.
    CPINFO info {};
    if (GetCPInfo(code_page, &info) && info.MaxCharSize == 1) {
        for (wchar_t c : wide)
            if (c >= 0x80 && c <= 0x9F)
                return std::nullopt;
    }
    return from_wide(wide, CP_UTF8);
}

std::string encode_system_text(std::string_view text)
{
    UINT const code_page = GetACP();
    if (code_page == CP_UTF8)
        return std::string(text);
    bool ok = false;
    std::wstring const wide = to_wide(text, CP_UTF8, 0, ok);
    return from_wide(wide, code_page);
}

#else

// The locale's codeset, as iconv names it ("UTF-8", "CP1252", ...).
std::string system_encoding_name()
{
    return nl_langinfo(CODESET);
}

bool system_encoding_is_utf8()
{
    std::string const name = system_encoding_name();
    return name == "UTF-8" || name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII";
}

// Converts between the system codeset and UTF-8 with iconv. Strict when decoding: an invalid
// or cut-off sequence fails. When encoding, a character the codeset lacks becomes '?'.
std::optional<std::string> iconv_convert(std::string_view in, char const* to, char const* from, bool strict)
{
    iconv_t const converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;

    std::string out(in.size() + in.size() / 2 + 16, '\0');
    char* in_pos = const_cast<char*>(in.data());
    std::size_t in_left = in.size();
    std::size_t used = 0;
    bool ok = true;
    while (true) {
        char* out_pos = out.data() + used;
        std::size_t out_left = out.size() - used;
        // Once the input is used up, a call without input ends the shift state of stateful encodings.
        bool const flushing = in_left == 0;
        std::size_t const result = flushing ? iconv(converter, nullptr, nullptr, &out_pos, &out_left)
                                            : iconv(converter, &in_pos, &in_left, &out_pos, &out_left);
        used = static_cast<std::size_t>(out_pos - out.data());
        if (result != static_cast<std::size_t>(-1)) {
            if (flushing)
                break;
            continue;
        }
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else if ((errno == EILSEQ || errno == EINVAL) && !strict && in_left > 0) {
            // Skip one UTF-8 character and put a '?' in its place.
            if (used == out.size())
                out.resize(out.size() * 2);
            out[used++] = '?';
            do {
                ++in_pos;
                --in_left;
            } while (in_left > 0 && (static_cast<unsigned char>(*in_pos) & 0xC0) == 0x80);
        } else {
            ok = false;
            break;
        }
    }
    iconv_close(converter);
    if (!ok)
        return std::nullopt;
    out.resize(used);
    return out;
}

std::optional<std::string> decode_system_bytes(std::string_view bytes)
{
    if (system_encoding_is_utf8())
        return is_valid_utf8(bytes) ? std::optional<std::string>(bytes) : std::nullopt;
    return iconv_convert(bytes, "UTF-8", system_encoding_name().c_str(), true);
}

std::string encode_system_text(std::string_view text)
{
    if (system_encoding_is_utf8())
        return std::string(text);
    return iconv_convert(text, system_encoding_name().c_str(), "UTF-8", false).value_or(std::string());
}

#endif

} // namespace

bool is_valid_utf8(std::string_view bytes)
{
    auto const* p = reinterpret_cast<unsigned char const*>(bytes.data());
    auto const* const end = p + bytes.size();
    while (p < end) {
        // Plain ASCII, eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if (word & 0x8080808080808080u)
                break;
            p += 8;
        }
        if (p == end)
            break;
        unsigned char const lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        // Second-byte ranges exclude overlong forms, surrogates and code points above U+10FFFF.
        std::ptrdiff_t length;
        unsigned char low = 0x80, high = 0xBF;
        if (in_range(lead, 0xC2, 0xDF)) {
            length = 2;
        } else if (in_range(lead, 0xE0, 0xEF)) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (in_range(lead, 0xF0, 0xF4)) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (end - p < length || !in_range(p[1], low, high))
            return false;
        for (std::ptrdiff_t i = 2; i < length; ++i)
            if (!in_range(p[i], 0x80, 0xBF))
                return false;
        p += length;
    }
    return true;
}

std::optional<std::string> decode_group_text(std::string_view file_bytes)
{
    auto decoded = decode_system_bytes(file_bytes);
    if (!decoded)
        return std::nullopt;
    return to_lf_line_ends(std::move(*decoded));
}

std::string encode_group_text(std::string_view group_text)
{
#if defined(_WIN32)
    return encode_system_text(to_crlf_line_ends(group_text));
#else
    return encode_system_text(group_text);
#endif
}

} // namespace shatterwick
