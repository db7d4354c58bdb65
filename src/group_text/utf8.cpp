/*
 * Checks, cuts and decodes UTF-8, keeping no state between calls. is_valid_utf8 is the strict
 * judge, and next_code_point hands it the longer forms, so both accept the same characters.
 * whole_utf8_prefix looks only at the tail: it finds where to cut, not whether the bytes are
 * valid.
 */
#include "group_text/utf8.h"

#include "group_text/word_scan.h"

#include <algorithm>

namespace shatterwick {

namespace {

bool in_range(unsigned char c, unsigned char low, unsigned char high)
{
    return c >= low && c <= high;
}

} // namespace

bool is_valid_utf8(std::string_view bytes)
{
    auto const* const start = reinterpret_cast<unsigned char const*>(bytes.data());
    auto const* p = start;
    auto const* const end = p + bytes.size();
    while (p < end) {
        p = start + detail::ascii_run_end(bytes, static_cast<std::size_t>(p - start));
        if (p == end)
            break;
        unsigned char const lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        // C0 and C1 could only start overlong forms, and F5 upward would pass U+10FFFF.
        if (!in_range(lead, 0xC2, 0xF4))
            return false;
        std::ptrdiff_t const length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        // Second-byte ranges exclude overlong forms, surrogates and code points above U+10FFFF.
        unsigned char const low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
        unsigned char const high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
        // The length test comes first, so p[1] and the later p[i] lie inside the text.
        if (end - p < length || !in_range(p[1], low, high))
            return false;
        for (std::ptrdiff_t i = 2; i < length; ++i)
            if (!in_range(p[i], 0x80, 0xBF))
                return false;
        p += length;
    }
    return true;
}

namespace detail {

std::size_t whole_utf8_prefix(std::string_view text)
{
    // A character is at most four bytes, so only the last three can start a cut-off one.
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, text.size()); ++back) {
        auto const byte = static_cast<unsigned char>(text[text.size() - back]);
        if (byte < 0x80)
            return text.size();
        if (byte >= 0xC0) {
            std::size_t const length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
            // With E2 82 at the end, back is 2 but the lead asks for 3, so both bytes are left
            // out.
            return length > back ? text.size() - back : text.size();
        }
    }
    // Reached by an empty text or a tail of continuation bytes alone.
    return text.size();
}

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
    // The mask keeps the lead's own bits: for E2 82 AC, 0x7F >> 3 is 0x0F, leaving 2, and the loop
    // makes U+20AC.
    char32_t code_point = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i)
        code_point = (code_point << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    return { code_point, length };
}

} // namespace detail

} // namespace shatterwick
