// The Windows back-end of group_text: the active ANSI code page, and CR LF line ends.

#include "group_file/code_page_conversion.h"
#include "group_file/group_text.h"
#include "group_file/group_text_backend.h"
#include "group_file/word_scan.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

namespace shatterwick {

namespace detail {

namespace {

// Appends `text` with every LF as CR LF, in room made once for all of it, eight bytes at a time.
// Where `other` is given, a word that holds a byte of 0x80 or more goes byte by byte up to that
// byte and `other` writes the character there: at most as many bytes as it reads, moving both
// places on, or false if the character has no form, which ends the call with `bytes` as it was.
template <typename Other> bool append_with_crlf(std::string_view text, std::string& bytes, Other other)
{
    constexpr bool stops_at_others = !std::is_same_v<Other, std::nullptr_t>;
    std::size_t const offset = bytes.size();
    bytes.resize(offset + text.size() + count_byte(text, '\n'));
    char* out = bytes.data() + offset;
    char const* in = text.data();
    char const* const end = in + text.size();
    auto const one = [&] {
        if (*in == '\n') {
            out[0] = '\r';
            out[1] = '\n';
            out += 2;
            ++in;
            return true;
        }
        if constexpr (stops_at_others) {
            if (static_cast<unsigned char>(*in) >= 0x80)
                return other(in, end, out);
        }
        *out++ = *in++;
        return true;
    };
    bool written = true;
    // The room left is at least the input left and a CR for each of its LFs. A word goes out
    // whole, and each LF in it moves the rest of it one byte on behind a CR: with sixteen bytes
    // of input left, even a word of eight LFs has room. The input moves on a word at a time
    // whatever the word holds, so that no word waits for the one before it.
    while (written && end - in >= 16) {
        std::uint64_t const word = word_at(in);
        if constexpr (stops_at_others) {
            if (std::uint64_t const others = word & 0x8080808080808080u) {
                // Up to the first LF or other byte the word is plain ASCII.
                std::size_t const before = first_marked(others | bytes_equal_to(word, '\n'));
                std::memcpy(out, &word, sizeof word);
                in += before;
                out += before;
                written = one();
                continue;
            }
        }
        in += sizeof word;
        std::memcpy(out, &word, sizeof word);
        std::size_t moved = 0;
        for (std::uint64_t feeds = bytes_equal_to(word, '\n'); feeds != 0; feeds &= feeds - 1) {
            std::size_t const at = first_marked(feeds);
            std::uint64_t const rest = word >> (8 * at);
            out[at + moved] = '\r';
            std::memcpy(out + at + moved + 1, &rest, sizeof rest);
            ++moved;
        }
        out += sizeof word + moved;
    }
    while (written && in < end)
        written = one();
    bytes.resize(written ? static_cast<std::size_t>(out - bytes.data()) : offset);
    return written;
}

void append_with_crlf(std::string_view text, std::string& bytes)
{
    (void)append_with_crlf(text, bytes, nullptr);
}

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

void append_utf8(char32_t code_point, std::string& text)
{
    if (code_point < 0x80) {
        text += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        text += static_cast<char>(0xC0 | (code_point >> 6));
        text += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (code_point >> 12));
        text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

// The code point of the UTF-8 character at the start of `text` and its length; length 0 if the
// bytes are not one valid character.
std::pair<char32_t, std::size_t> next_code_point(std::string_view text)
{
    auto const lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return { lead, 1 };
    // Two bytes, most letters: valid with any continuation byte behind a lead of C2 to DF.
    if (lead >= 0xC2 && lead <= 0xDF && text.size() >= 2 && is_continuation_byte(text[1]))
        return { static_cast<char32_t>(((lead & 0x1F) << 6) | (static_cast<unsigned char>(text[1]) & 0x3F)), 2 };
    std::size_t const length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || text.size() < length || !is_valid_utf8(text.substr(0, length)))
        return { 0, 0 };
    char32_t code_point = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i)
        code_point = (code_point << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    return { code_point, length };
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

} // namespace

CodePage::CodePage(UINT code_page_to_use, std::size_t span_limit)
    : code_page(code_page_to_use)
    , span(std::max<std::size_t>(span_limit, 2))
{
    CPINFO info {};
    if (GetCPInfo(code_page, &info)) {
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
    if (!single_byte)
        return;
    // The tables, from the system's own conversion. Single-byte code pages map each byte they
    // leave undefined to the C1 control of the same value instead of failing, so such a control
    // marks an undefined byte.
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

// One pass, in room made once, eight bytes at a time up to each byte that is not ASCII.
bool CodePage::decode_by_table(std::string_view bytes, std::string& text) const
{
    std::size_t const offset = text.size();
    // No byte's UTF-8 form is longer than three bytes.
    text.resize(offset + bytes.size() + 2 * count_non_ascii(bytes));
    char* out = text.data() + offset;
    char const* in = bytes.data();
    char const* const end = in + bytes.size();
    auto const one = [&] {
        if (static_cast<unsigned char>(*in) < 0x80) {
            *out++ = *in++;
            return true;
        }
        Utf8Form const& form = utf8_of_byte[static_cast<unsigned char>(*in++)];
        std::memcpy(out, form.bytes.data(), form.bytes.size());
        out += form.length;
        return form.length != 0;
    };
    bool decoded = true;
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
    text.resize(decoded ? static_cast<std::size_t>(out - text.data()) : offset);
    return decoded;
}

bool CodePage::decode_span(std::string_view bytes, std::string& text)
{
    if (single_byte) {
        for (char byte : bytes) {
            Utf8Form const& form = utf8_of_byte[static_cast<unsigned char>(byte)];
            if (form.length == 0)
                return false;
            text.append(form.bytes.data(), form.length);
        }
        return true;
    }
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
            auto const byte = length == 0 ? std::nullopt : byte_of(code_point);
            if (!byte)
                return false;
            *out++ = *byte;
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

std::optional<char> CodePage::byte_of(char32_t code_point) const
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

bool CodePage::encode_span(std::string_view text, std::string& bytes)
{
    if (single_byte) {
        while (!text.empty()) {
            auto const [code_point, length] = next_code_point(text);
            auto const byte = length == 0 ? std::nullopt : byte_of(code_point);
            if (!byte)
                return false;
            bytes += *byte;
            text.remove_prefix(length);
        }
        return true;
    }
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

bool system_encoding_is_utf8()
{
    return GetACP() == CP_UTF8;
}

} // namespace detail

namespace {

class CodePageDecoder final : public detail::SystemDecoder {
public:
    explicit CodePageDecoder(UINT code_page)
        : conversion(code_page)
    {
    }

    bool decode(std::string_view bytes, std::string& text) override
    {
        // A lead byte that ended the last slice pairs with the first byte of this one.
        if (!cut_off.empty() && !bytes.empty()) {
            cut_off += bytes.front();
            bytes.remove_prefix(1);
            bool const ok = conversion.decode(cut_off, text);
            cut_off.clear();
            if (!ok)
                return false;
        }
        // At most the last byte: a lead byte waiting for its partner.
        std::size_t const whole = conversion.whole_prefix(bytes);
        if (whole < bytes.size())
            cut_off.push_back(bytes.back());
        return conversion.decode(bytes.substr(0, whole), text);
    }

    bool finish() override { return cut_off.empty(); }

private:
    detail::CodePage conversion;
    std::string cut_off; // A lead byte whose partner comes with the next slice.
};

// The rewriting hands over the same Damaged section for every block of one indentation, over
// and over, and a file's blocks come in a few indentations: a few long pieces are kept with their
// encoded forms, so that a piece equal to one of them is copied, not converted again. Only a piece
// seen once before is kept: the text between the sections never comes twice, and keeping each of
// those pieces would push the sections out.
class RecentPieces {
public:
    bool append_if_known(std::string_view piece, std::string& bytes)
    {
        if (!worth_keeping(piece))
            return false;
        for (auto& known : kept) {
            if (known.text == piece) {
                bytes.append(known.encoded);
                known.last_use = ++uses;
                return true;
            }
        }
        return false;
    }

    void keep(std::string_view piece, std::string_view encoded)
    {
        if (!worth_keeping(piece))
            return;
        Sighting const sighting = sighting_of(piece);
        if (std::find(sightings.begin(), sightings.end(), sighting) == sightings.end()) {
            sightings[next_sighting] = sighting;
            next_sighting = (next_sighting + 1) % sightings.size();
            return;
        }
        Known& slot = *std::min_element(
            kept.begin(), kept.end(), [](Known const& a, Known const& b) { return a.last_use < b.last_use; });
        slot.text.assign(piece);
        slot.encoded.assign(encoded);
        slot.last_use = ++uses;
    }

private:
    static bool worth_keeping(std::string_view piece) { return piece.size() >= 64 && piece.size() <= 65536; }

    // Enough of a piece to tell that it may have come before: its length and its two ends.
    struct Sighting {
        std::size_t size { 0 };
        std::uint64_t head { 0 };
        std::uint64_t tail { 0 };
        bool operator==(Sighting const&) const = default;
    };
    static Sighting sighting_of(std::string_view piece)
    {
        return { piece.size(), detail::word_at(piece.data()), detail::word_at(piece.data() + piece.size() - 8) };
    }

    struct Known {
        std::string text;
        std::string encoded;
        std::uint64_t last_use { 0 };
    };
    std::array<Known, 8> kept;
    std::uint64_t uses { 0 };
    std::array<Sighting, 16> sightings;
    std::size_t next_sighting { 0 };
};

// Code page 65001 needs no conversion, only the line ends.
class Utf8Encoder final : public detail::SystemEncoder {
public:
    bool encode(std::string_view whole_characters, std::string& bytes) override
    {
        if (recent.append_if_known(whole_characters, bytes))
            return true;
        std::size_t const start = bytes.size();
        detail::append_with_crlf(whole_characters, bytes);
        recent.keep(whole_characters, std::string_view(bytes).substr(start));
        return true;
    }

    bool finish(std::string&) override { return true; }

private:
    RecentPieces recent;
};

class CodePageEncoder final : public detail::SystemEncoder {
public:
    explicit CodePageEncoder(UINT code_page)
        : conversion(code_page)
    {
    }

    bool encode(std::string_view whole_characters, std::string& bytes) override
    {
        if (recent.append_if_known(whole_characters, bytes))
            return true;
        std::size_t const start = bytes.size();
        if (!conversion.encode(whole_characters, bytes))
            return false;
        recent.keep(whole_characters, std::string_view(bytes).substr(start));
        return true;
    }

    bool finish(std::string&) override { return true; }

private:
    detail::CodePage conversion;
    RecentPieces recent;
};

} // namespace

std::unique_ptr<detail::SystemDecoder> detail::make_system_decoder()
{
    return std::make_unique<CodePageDecoder>(GetACP());
}

std::unique_ptr<detail::SystemEncoder> detail::make_system_encoder()
{
    UINT const code_page = GetACP();
    if (code_page == CP_UTF8)
        return std::make_unique<Utf8Encoder>();
    return std::make_unique<CodePageEncoder>(code_page);
}

} // namespace shatterwick
