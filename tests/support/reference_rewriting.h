#pragma once

// A plain transcription of the block scan: it works on code points and edits the text in place,
// searching from each keyword anew, so it shares none of the optimised scan's bookkeeping. The
// reference test and the rewriting's fuzz target both hold rewrite_blocks against it.

#include "group_text/utf8.h"

#include <cstddef>
#include <string>
#include <vector>

namespace shatterwick::testing_support {

// Valid UTF-8 only: the reference trusts its input.
inline std::u32string decode_code_points(std::string const& utf8)
{
    std::u32string text;
    for (std::size_t i = 0; i < utf8.size();) {
        auto const lead = static_cast<unsigned char>(utf8[i]);
        std::size_t const length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        auto c = static_cast<char32_t>(length == 1 ? lead : lead & (0x7Fu >> length));
        for (std::size_t k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        text.push_back(c);
        i += length;
    }
    return text;
}

inline std::string encode_code_points(std::u32string const& text)
{
    std::string utf8;
    for (char32_t c : text)
        detail::append_utf8(c, utf8);
    return utf8;
}

// Inserts the section of `entries` where rewrite_blocks must, by the plain reading of its rule.
// The already-damaged test counts characters, not lines: where given, `read_past_a_line_end` tells
// whether some block passed it with "Damaged" found on a later line than the next one, a verdict
// that a section inserted in between can change in a later run.
inline std::u32string reference_rewrite(
    std::u32string text, std::vector<std::string> const& entries, bool* read_past_a_line_end = nullptr)
{
    std::u32string const keyword = U"Block\n";
    std::u32string const threshold = U"DamageThreshold = 1;\n";
    std::u32string const deletion = U"DeleteAfterDeath = 1;\n";
    std::u32string const heading = U"Damaged";
    constexpr auto none = std::u32string::npos;
    std::size_t p = 0;
    while (true) {
        std::size_t const p0 = text.find(keyword, p);
        if (p0 == none)
            return text;
        std::size_t const p1 = text.find(threshold, p0);
        std::size_t const p2 = text.find(deletion, p0);
        if (p2 == none)
            return text;
        if (p1 == none || p1 > p2
            || text.substr(p1 + threshold.size(), p2 - p1 - threshold.size()).find(U'\n') != none) {
            p = p0 + keyword.size();
            continue;
        }
        // A count of characters: the width of the filler.
        std::size_t const no_spaces = p2 - p1 - threshold.size();
        std::size_t const insertion_point = p2 + deletion.size();
        std::size_t const tested = insertion_point + no_spaces;
        if (tested + heading.size() <= text.size() && text.substr(tested, heading.size()) == heading) {
            if (read_past_a_line_end && text.substr(insertion_point, no_spaces).find(U'\n') != none)
                *read_past_a_line_end = true;
            p = insertion_point;
            continue;
        }
        std::u32string const filler(no_spaces, U' ');
        std::u32string section = filler + heading + U"\n" + filler + U"{\n";
        for (auto const& entry : entries)
            section += filler + U"  " + decode_code_points(entry) + U"\n";
        section += filler + U"}\n";
        text.insert(insertion_point, section);
        p = insertion_point + section.size();
    }
}

} // namespace shatterwick::testing_support
