// Compares rewrite_blocks with a plain transcription of the scan on many random texts. The
// transcription works on code points and edits the text in place, searching from each keyword
// anew, so it shares none of the optimised scan's bookkeeping.

#include "damage/block_rewriting.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace shatterwick;

namespace {

std::u32string decode(std::string const& utf8)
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

std::string encode(std::u32string const& text)
{
    std::string utf8;
    for (char32_t c : text) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

std::u32string reference_rewrite(std::u32string text, std::vector<std::string> const& entries)
{
    std::u32string const keyword = U"Block\n";
    std::u32string const threshold = U"DamageThreshold = 1;\n";
    std::u32string const deletion = U"DeleteAfterDeath = 1;\n";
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
        if (p1 == none || p1 > p2 || text.substr(p1 + 21, p2 - p1 - 21).find(U'\n') != none) {
            p = p0 + 6;
            continue;
        }
        std::size_t const no_spaces = p2 - p1 - 21;
        std::size_t const insertion_point = p2 + 22;
        std::size_t const tested = insertion_point + no_spaces;
        if (tested + 7 <= text.size() && text.substr(tested, 7) == U"Damaged") {
            p = insertion_point;
            continue;
        }
        std::u32string const filler(no_spaces, U' ');
        std::u32string section = filler + U"Damaged\n" + filler + U"{\n";
        for (auto const& entry : entries)
            section += filler + U"  " + decode(entry) + U"\n";
        section += filler + U"}\n";
        text.insert(insertion_point, section);
        p = insertion_point + section.size();
    }
}

// Gathers a streamed rewriting piece by piece.
class CollectingSink final : public TextSink {
public:
    bool write(std::string_view piece) override
    {
        text.append(piece);
        return true;
    }

    std::string text;
};

} // namespace

TEST(BlockRewritingReference, AgreesOnRandomTexts)
{
    std::string const pieces[] = { "Block\n", "Block\n", "  DamageThreshold = 1;\n", "DamageThreshold = 1;\n",
        "  DeleteAfterDeath = 1;\n", "DeleteAfterDeath = 1;\n", "  Damaged\n", "Damaged", "  ", "\t", "\xC3\xA9",
        "\xE2\x82\xAC", "\n", "{\n", "}\n", "  Mass = 1;\n", "Damage", "Delete", "x" };
    std::vector<std::string> const entries { "2 = 1;", "30 = 1;" };
    std::mt19937 random(12345);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 40);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (int n = length(random); n > 0; --n)
            text += pieces[pick(random)];
        auto const expected = encode(reference_rewrite(decode(text), entries));
        auto const result = rewrite_blocks(text, entries);
        ASSERT_EQ(result, expected) << "input:\n" << text;
        CollectingSink streamed;
        ASSERT_TRUE(rewrite_blocks(text, entries, streamed));
        ASSERT_EQ(streamed.text, expected) << "streamed, input:\n" << text;
    }
}
