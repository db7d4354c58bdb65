// The UTF-8 of group text: the strict check, where a text may be cut, and reading and writing one
// character, each against the bytes that the standard's table gives.

#include "group_text/utf8.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

using namespace shatterwick;

TEST(Utf8, AcceptsWellFormedText)
{
    std::string_view const texts[] = {
        "",
        "plain ASCII longer than one eight-byte word",
        "\xC2\x80 \xDF\xBF \xC3\xA9", // two-byte range ends, é
        "\xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 \xEF\xBF\xBF", // around the surrogates
        "\xF0\x90\x80\x80 \xF4\x8F\xBF\xBF", // first and last four-byte code points
        "\xEF\xBB\xBF"
        "BOM first",
    };
    for (auto text : texts) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(is_valid_utf8(text));
    }
}

TEST(Utf8, RejectsEveryKindOfMalformedSequence)
{
    struct Case {
        std::string_view name;
        std::string_view bytes;
    };
    Case const cases[] = {
        { "lone continuation byte", "abc\x80" },
        { "overlong two-byte form", "\xC0\xAF" },
        { "overlong two-byte form, high lead", "\xC1\xBF" },
        { "overlong three-byte form", "\xE0\x80\xAF" },
        { "overlong four-byte form", "\xF0\x80\x80\xAF" },
        { "high surrogate", "\xED\xA0\x80" },
        { "low surrogate", "\xED\xBF\xBF" },
        { "above U+10FFFF", "\xF4\x90\x80\x80" },
        { "lead byte F5", "\xF5\x80\x80\x80" },
        { "byte FF", "\xFF" },
        { "cut off at the very end", "a long run of plain ASCII text \xE2\x82" },
        { "cut off before ASCII",
            "\xE2\x82"
            "A" },
        { "invalid at the very start", "\x80 and then a long run of plain ASCII text" },
        { "missing third byte of four",
            "\xF0\x9F\x94"
            "A" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(is_valid_utf8(c.bytes));
    }
}

// Each length of form at both of its ends, written and read back.
TEST(Utf8, WritesAndReadsEveryLengthOfForm)
{
    struct Case {
        char32_t code_point;
        std::string_view form;
    };
    constexpr Case cases[] = {
        { 0x00, std::string_view("\0", 1) },
        { 0x7F, "\x7F" },
        { 0x80, "\xC2\x80" },
        { 0xE9, "\xC3\xA9" },
        { 0x7FF, "\xDF\xBF" },
        { 0x800, "\xE0\xA0\x80" },
        { 0x20AC, "\xE2\x82\xAC" },
        { 0xFFFF, "\xEF\xBF\xBF" },
        { 0x10000, "\xF0\x90\x80\x80" },
        { 0x10FFFF, "\xF4\x8F\xBF\xBF" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.code_point));
        std::string text = "a";
        detail::append_utf8(c.code_point, text);
        EXPECT_EQ(text, "a" + std::string(c.form));
        auto const [code_point, length] = detail::next_code_point(std::string(c.form) + "z");
        EXPECT_EQ(code_point, c.code_point);
        EXPECT_EQ(length, c.form.size());
    }
}

TEST(Utf8, ReadsNoCharacterFromWhatIsNone)
{
    constexpr std::string_view cases[] = {
        "\x80", // a continuation byte
        "\xC0\xAF", // overlong
        "\xC3", // cut off
        "\xC3"
        "A", // cut off before ASCII
        "\xE2\x82", // cut off after two of three
        "\xED\xA0\x80", // a surrogate
        "\xF4\x90\x80\x80", // above U+10FFFF
        "\xFF",
    };
    for (auto const bytes : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(detail::next_code_point(bytes).second, 0u);
    }
}

TEST(Utf8, WholePrefixLeavesOutOnlyACharacterCutOffAtTheEnd)
{
    struct Case {
        std::string_view text;
        std::size_t whole;
    };
    constexpr Case cases[] = {
        { "", 0 },
        { "abc", 3 },
        { "a\xC3", 1 },
        { "a\xC3\xA9", 3 },
        { "\xE2\x82", 0 },
        { "\xE2\x82\xAC", 3 },
        { "x\xF0\x9F\x94", 1 },
        { "\xF0\x9F\x94\xA5", 4 },
        // A stray continuation byte is no character's start: it is left to the strict check.
        { "a\x80", 2 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(detail::whole_utf8_prefix(c.text), c.whole);
    }
}
