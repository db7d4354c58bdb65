/*
 * Checks the strict UTF-8 test and the two conversions between the bytes of a group file and the
 * text the program works on. Decoding gives text whose lines end in a single LF, or no text for
 * bytes the system's encoding does not allow; encoding turns that text back into bytes with the
 * platform's line ends. The encoding follows the process-wide LC_CTYPE locale outside Windows, so
 * the tests there run in the C locale, except those of the fixture, which switches to Windows-1252
 * and back around each test.
 */
#include "ui/group_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

using namespace shatterwick;
using namespace std::string_literals;

namespace {

#if defined(_WIN32)
constexpr std::string_view line_end = "\r\n";
#else
constexpr std::string_view line_end = "\n";
#endif

// The text as a file of this platform holds it.
std::string with_platform_line_ends(std::string_view text)
{
    // Goes byte by byte over the view's full length, so a NUL inside the text is kept. On Windows
    // "a\nb" becomes "a\r\nb"; elsewhere the text comes back unchanged.
    std::string result;
    for (char c : text)
        result += c == '\n' ? std::string(line_end) : std::string(1, c);
    return result;
}

} // namespace

TEST(Utf8Validity, AcceptsWellFormedText)
{
    // The last literal is split after \xBF because a hex escape takes in every hex digit that
    // follows, and the "B" of "BOM" is one.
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

TEST(Utf8Validity, RejectsEveryKindOfMalformedSequence)
{
    struct Case {
        std::string_view name;
        std::string_view bytes;
    };
    // An overlong form spells a character in more bytes than it needs: C0 AF carries the bits of
    // 0x2F, a plain "/". ED A0 80 would be U+D800, the first surrogate, and F4 90 80 80 would be
    // U+110000, one past the last code point.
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

TEST(GroupTextDecoding, TurnsEveryLineEndIntoOneLf)
{
    struct Case {
        std::string_view bytes;
        std::string_view text;
    };
    // A CR pairs only with an LF right after it. In "\r\r\n" the first CR therefore ends a line
    // alone and the other two bytes end the second, while "\n\r" is two line ends.
    constexpr Case cases[] = {
        { "", "" },
        { "a\nb\n", "a\nb\n" },
        { "a\r\nb\r\n", "a\nb\n" },
        { "a\rb\r", "a\nb\n" },
        { "a\r", "a\n" },
        { "\r\r\n", "\n\n" },
        { "\r\n\r", "\n\n" },
        { "\r\r\r", "\n\n\n" },
        { "\n\r", "\n\n" },
        { "mixed\r\nends\rhere\n", "mixed\nends\nhere\n" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(decode_group_text(c.bytes), std::string(c.text));
    }
}

TEST(GroupTextEncoding, WritesPlatformLineEnds)
{
    EXPECT_EQ(encode_group_text("a\nb\n\nc"), with_platform_line_ends("a\nb\n\nc"));
    EXPECT_EQ(encode_group_text(""), "");
}

TEST(GroupTextEncoding, RoundTripKeepsEveryByteButLineEnds)
{
    // The s suffix keeps the whole literal with its length; as a plain C string it would end at
    // the \0.
    auto const bytes = "\xEF\xBB\xBF"
                       "Block\r\n{\r  \xC3\xA9\t\0\n}"s;
    auto const text = decode_group_text(bytes);
    ASSERT_TRUE(text);
    EXPECT_EQ(encode_group_text(*text),
        with_platform_line_ends("\xEF\xBB\xBF"
                                "Block\n{\n  \xC3\xA9\t\0\n}"s));
}

#if !defined(_WIN32)

// Tests run in the C locale, which counts as UTF-8: the bytes are the text, checked strictly.
TEST(GroupTextDecoding, Utf8SystemKeepsByteOrderMarkAndNul)
{
    // The escape \0 ends before the "x", which is no octal digit, so the second line is a NUL and
    // an "x".
    auto const bytes = "\xEF\xBB\xBF"
                       "Block\n\0x\n"s;
    EXPECT_EQ(decode_group_text(bytes), bytes);
}

TEST(GroupTextDecoding, Utf8SystemRefusesMalformedBytes)
{
    // One malformed sequence refuses the whole text, even after a good line.
    EXPECT_FALSE(decode_group_text("Block\n\xC0\xAF\n"));
    EXPECT_FALSE(decode_group_text("\xFF"
                                   "Block\n"));
}

// A system whose locale uses Windows-1252, as the shipped platform's ANSI code page usually is.
class Cp1252Locale : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Generating the locale needs the "locales" package and root; the tests skip where that fails.
        // Asked before the process first loads the locale archive, which it would not read again.
        std::system(
            "locale -a | grep -qix 'en_US.cp1252' || localedef -i en_US -f CP1252 en_US.CP1252 >/dev/null 2>&1");
    }

    void SetUp() override
    {
        // A failed setlocale returns null and leaves the locale as it was, so this call alone
        // decides whether the test runs, whatever became of the attempt to generate the locale.
        if (!std::setlocale(LC_CTYPE, locale_name))
            GTEST_SKIP() << "locale en_US.CP1252 is not available (localedef -i en_US -f CP1252 en_US.CP1252)";
    }

    // The locale belongs to the whole process: left in place, it would make later tests decode as
    // Windows-1252.
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }

    static constexpr char const* locale_name = "en_US.CP1252";
};

TEST_F(Cp1252Locale, RefusesTheFiveUndefinedBytes)
{
    for (char byte : { '\x81', '\x8D', '\x8F', '\x90', '\x9D' }) {
        // Where char is signed, \x81 would print as -127 without the step through unsigned char,
        // which gives 129.
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(byte)));
        EXPECT_FALSE(decode_group_text("Block\n"s + byte + "\n"));
    }
}

TEST_F(Cp1252Locale, DecodesEveryOtherByteAndEncodesItBack)
{
    EXPECT_EQ(decode_group_text("caf\xE9 \x80"), "caf\xC3\xA9 \xE2\x82\xAC");
    std::string all_defined;
    // A CR is left out because it would come back as an LF. With the five undefined bytes gone
    // too, 249 of the values 1 to 255 remain.
    for (int byte = 1; byte < 256; ++byte) {
        bool const undefined = byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
        if (!undefined && byte != '\r')
            all_defined += static_cast<char>(byte);
    }
    auto const text = decode_group_text(all_defined);
    ASSERT_TRUE(text);
    EXPECT_EQ(encode_group_text(*text), all_defined);
}

TEST_F(Cp1252Locale, EncodesInsertedAsciiAmongLocalText)
{
    // The two UTF-8 bytes C3 A9 become the one byte E9, and the ASCII around them stays as it is.
    EXPECT_EQ(encode_group_text("\xC3\xA9  Damaged\n"), "\xE9  Damaged\n");
    // A character the code page lacks cannot come from a decoded file; it would be written as '?'.
    EXPECT_EQ(encode_group_text("\xD0\xB6 = 1;\n"), "? = 1;\n");
}

#endif
