#include "group_text/group_text.h"

#include "support/text_in_pieces.h"
#if !defined(_WIN32)
#include "support/user_locale.h"
#endif

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace shatterwick;
using namespace std::string_literals;
using testing_support::cut_at;
using testing_support::in_pieces;
using testing_support::pieces_of;

namespace {

#if defined(_WIN32)
constexpr std::string_view line_end = "\r\n";
// The tests run in code page 1252, and again in 65001 (the build says which).
std::string_view const e_acute_in_file = SHATTERWICK_TEST_CODE_PAGE == CP_UTF8 ? "\xC3\xA9" : "\xE9";
#else
constexpr std::string_view line_end = "\n";
constexpr std::string_view e_acute_in_file = "\xC3\xA9"; // The tests run in the C locale, as UTF-8.
#endif
constexpr std::string_view e_acute = "\xC3\xA9";

// The text as a file of this platform holds it.
std::string with_platform_line_ends(std::string_view text)
{
    std::string result;
    for (char c : text)
        result += c == '\n' ? std::string(line_end) : std::string(1, c);
    return result;
}

} // namespace

#if defined(_WIN32)
TEST(GroupTextSetUp, RunsInTheCodePageTheBuildNames)
{
    EXPECT_EQ(GetACP(), static_cast<UINT>(SHATTERWICK_TEST_CODE_PAGE));
}
#endif

TEST(GroupTextEncoding, WritesPlatformLineEnds)
{
    EXPECT_EQ(encode_group_text("a\nb\n\nc"), with_platform_line_ends("a\nb\n\nc"));
    EXPECT_EQ(encode_group_text(""), "");
}

TEST(GroupTextEncoding, RepeatedPiecesEncodeAsAnyPieceAndAfreshOnceForgotten)
{
    std::string place = "  Damaged\n  {\n    3 = 1;\n  }\n";
    std::string_view const piece = place;
    auto const encoded = with_platform_line_ends(place);
    GroupTextEncoder encoder;
    std::string bytes;
    for (int time = 0; time < 3; ++time)
        ASSERT_TRUE(encoder.encode_repeated(piece, bytes));
    EXPECT_EQ(bytes, encoded + encoded + encoded);

    // The same place holds other characters once the pieces are forgotten.
    encoder.forget_repeated();
    place.replace(place.find('3'), 1, "7");
    bytes.clear();
    ASSERT_TRUE(encoder.encode_repeated(piece, bytes));
    EXPECT_EQ(bytes, with_platform_line_ends(place));

    // A character cut off by the piece before is completed by the repeated piece's first bytes.
    std::string const completing = std::string(e_acute.substr(1)) + "\n";
    bytes.clear();
    ASSERT_TRUE(encoder.encode(e_acute.substr(0, 1), bytes));
    ASSERT_TRUE(encoder.encode_repeated(completing, bytes));
    ASSERT_TRUE(encoder.finish(bytes));
    EXPECT_EQ(bytes, std::string(e_acute_in_file) + std::string(line_end));
}

TEST(GroupTextEncoding, RoundTripKeepsEveryByteButLineEnds)
{
    auto const bytes = "\xEF\xBB\xBF"
                       "Block\r\n{\r  \xC3\xA9\t\0\n}"s;
    auto const text = decode_group_text(bytes);
    ASSERT_TRUE(text);
    EXPECT_EQ(encode_group_text(*text),
        with_platform_line_ends("\xEF\xBB\xBF"
                                "Block\n{\n  \xC3\xA9\t\0\n}"s));
}

// Lines of every length, some with a character that is not ASCII, so that line ends and such
// characters fall at every place of the words the conversion moves at once; handed over whole
// and in pieces cut anywhere, some of them long pieces that come again and again, as the
// sections do. The expected bytes come from a plain character-by-character rule.
TEST(GroupTextEncoding, LineEndsAtAnyDistanceBecomePlatformLineEnds)
{
    std::mt19937 random(31);
    // Two of them of one length and with the same start.
    std::vector<std::string> const repeated = { "  Damaged\n  {\n" + std::string(60, 'r') + "\n  }\n",
        "  Damaged\n  {\n" + std::string(60, 's') + "\n  }\n", std::string(70, 'q') + std::string(e_acute) + "\n" };
    for (int round = 0; round < 200; ++round) {
        std::vector<std::string> pieces;
        std::string text;
        std::string expected;
        while (text.size() < 300) {
            std::string piece;
            if (random() % 4 == 0) {
                piece = repeated[random() % repeated.size()];
            } else {
                for (int line = 0; line < 3; ++line) {
                    for (auto i = random() % 20; i > 0; --i)
                        piece += random() % 6 == 0 ? std::string(e_acute) : std::string(1, 'x');
                    piece += '\n';
                }
            }
            pieces.push_back(piece);
            text += piece;
        }
        for (std::size_t at = 0; at < text.size(); ++at) {
            if (text.compare(at, e_acute.size(), e_acute) == 0) {
                expected += e_acute_in_file;
                at += e_acute.size() - 1;
            } else {
                expected += text[at] == '\n' ? std::string(line_end) : std::string(1, text[at]);
            }
        }
        SCOPED_TRACE(text);
        EXPECT_EQ(encode_group_text(text), expected);

        GroupTextEncoder encoder;
        std::string bytes;
        for (auto const& piece : pieces) {
            // Now and then a piece is cut in two, inside a character or not.
            std::size_t const cut = random() % 3 == 0 ? random() % (piece.size() + 1) : piece.size();
            EXPECT_TRUE(encoder.encode(std::string_view(piece).substr(0, cut), bytes));
            EXPECT_TRUE(encoder.encode(std::string_view(piece).substr(cut), bytes));
        }
        EXPECT_TRUE(encoder.finish(bytes));
        EXPECT_EQ(bytes, expected);
    }
}

#if !defined(_WIN32)

// Tests run in the C locale, which counts as UTF-8: the bytes are the text, checked strictly.
TEST(GroupTextDecoding, Utf8SystemKeepsByteOrderMarkAndNul)
{
    auto const bytes = "\xEF\xBB\xBF"
                       "Block\n\0x\n"s;
    EXPECT_EQ(decode_group_text(bytes), bytes);
}

TEST(GroupTextDecoding, Utf8SystemDecodesInTheFilesOwnBuffer)
{
    std::string bytes = "Block\r\n{\r\n  \xC3\xA9 = 1;\r}\r\n" + std::string(200, 'x');
    char const* const buffer = bytes.data();
    auto const text = decode_group_text(std::move(bytes));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "Block\n{\n  \xC3\xA9 = 1;\n}\n" + std::string(200, 'x'));
    EXPECT_EQ(text->data(), buffer);
}

TEST(GroupTextDecoding, Utf8SystemRefusesMalformedBytes)
{
    EXPECT_FALSE(decode_group_text("Block\n\xC0\xAF\n"));
    EXPECT_FALSE(decode_group_text("\xFF"
                                   "Block\n"));
}

// A system whose locale uses Windows-1252, as the shipped platform's ANSI code page usually is.
// scripts/lib/install-deps.sh generates the locale; without it the tests skip.
class Cp1252Locale : public testing::Test {
protected:
    void SetUp() override
    {
        if (!user_locale.is_installed())
            GTEST_SKIP() << "locale en_US.CP1252 is missing: scripts/lib/install-deps.sh generates it "
                            "(localedef -i en_US -f CP1252 en_US.CP1252)";
    }

    testing_support::UserLocale user_locale { "en_US.CP1252" };
};

TEST_F(Cp1252Locale, RefusesTheFiveUndefinedBytes)
{
    for (char byte : { '\x81', '\x8D', '\x8F', '\x90', '\x9D' }) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(byte)));
        EXPECT_FALSE(decode_group_text("Block\n"s + byte + "\n"));
    }
}

TEST_F(Cp1252Locale, DecodesEveryOtherByteAndEncodesItBack)
{
    EXPECT_EQ(decode_group_text("caf\xE9 \x80"), "caf\xC3\xA9 \xE2\x82\xAC");
    std::string all_defined;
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
    EXPECT_EQ(encode_group_text("\xC3\xA9  Damaged\n"), "\xE9  Damaged\n");
}

TEST_F(Cp1252Locale, CharacterTheCodePageLacksFailsTheEncoding)
{
    // No '?' or empty text stands in for it: the whole encoding fails.
    EXPECT_EQ(encode_group_text("Block\n\xD0\xB6 = 1;\n"), std::nullopt);
    GroupTextEncoder encoder;
    std::string bytes;
    EXPECT_TRUE(encoder.encode("caf\xC3\xA9\n", bytes));
    EXPECT_FALSE(encoder.encode("\xD0\xB6", bytes));
    EXPECT_FALSE(encoder.encode("plain", bytes));
    EXPECT_FALSE(encoder.finish(bytes));
}

// glibc's iconv skips a tag character (U+E0000 to U+E007F) that the codeset lacks instead of
// failing: the encoding must fail instead, in a single-byte codeset and in the two-byte ones.
TEST(GroupTextEncoding, TagCharacterTheCodesetLacksFailsTheEncoding)
{
    for (char const* locale : { "en_US.CP1252", "ja_JP.EUC-JP", "zh_TW.BIG5" }) {
        SCOPED_TRACE(locale);
        testing_support::UserLocale const user_locale { locale };
        if (!user_locale.is_installed())
            GTEST_SKIP() << "locale " << locale << " is missing (scripts/lib/install-deps.sh generates it)";
        EXPECT_EQ(encode_group_text("a\xF3\xA0\x80\x81"
                                    "b\n"),
            std::nullopt);
        EXPECT_EQ(encode_group_text("\xF3\xA0\x81\xBF"), std::nullopt);
        GroupTextEncoder encoder;
        std::string bytes;
        EXPECT_TRUE(encoder.encode("\xC2\xB0\xF3\xA0", bytes));
        EXPECT_FALSE(encoder.encode("\x80\x80", bytes));
        // A character all three have (the degree sign) still encodes.
        EXPECT_TRUE(encode_group_text("\xC2\xB0 = 1;\n").has_value());
    }
}

TEST_F(Cp1252Locale, TextEndingInsideACharacterFails)
{
    GroupTextEncoder encoder;
    std::string bytes;
    EXPECT_TRUE(encoder.encode("Block\n\xE2\x82", bytes));
    EXPECT_FALSE(encoder.finish(bytes));

    GroupTextEncoder broken;
    EXPECT_TRUE(broken.encode("\xE2\x82", bytes));
    EXPECT_FALSE(broken.encode("A", bytes)); // The character's last byte never came.
}

TEST_F(Cp1252Locale, PiecesCutInsideCharactersEncodeLikeTheWholeText)
{
    std::string const text = "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\n\xC3\xA9";
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(in_pieces<GroupTextEncoder>(cut_at(text, cut)), "\xE9t\xE9 \x80\n\xE9");
    }
}

// The file is decoded as it is read, a slice at a time: wherever the slices are cut, inside a
// character or between CR and LF, the text is the same as from the whole file at once. One test a
// locale, so that a locale this machine lacks skips on its own.
struct SlicedFile {
    char const* locale;
    char const* test_name;
    std::string bytes;
    std::string text;
    bool ends_in_a_character_of_two_bytes_or_more;
};

void PrintTo(SlicedFile const& file, std::ostream* out)
{
    *out << file.locale;
}

// "a許\\功b" ten times over, in Big5 or in UTF-8 (with the line ends decoded), ending in 功.
std::string big5_text(bool decoded)
{
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += decoded ? "a\xE8\xA8\xB1\\\xE5\x8A\x9F\nb" : "a\xB3\x5C\\\xA5\x5C\r\nb";
    return text + (decoded ? "\xE5\x8A\x9F" : "\xA5\x5C");
}

class GroupTextSlices : public testing::TestWithParam<SlicedFile> {
protected:
    void SetUp() override
    {
        if (!user_locale.is_installed())
            GTEST_SKIP() << "locale " << GetParam().locale << " is missing (scripts/lib/install-deps.sh generates it)";
    }

    testing_support::UserLocale user_locale { GetParam().locale };
};

TEST_P(GroupTextSlices, CutAnywhereDecodeLikeTheWholeFile)
{
    auto const& c = GetParam();
    EXPECT_EQ(decode_group_text(c.bytes), c.text);
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(in_pieces<GroupTextDecoder>(cut_at(c.bytes, cut)), c.text);
    }
    EXPECT_EQ(in_pieces<GroupTextDecoder>(pieces_of(c.bytes, 1)), c.text);

    // And back: the same characters in the codeset, with LF line ends.
    std::string lf_bytes = c.bytes;
    for (std::size_t place = lf_bytes.find('\r'); place != std::string::npos; place = lf_bytes.find('\r', place))
        lf_bytes.replace(place, place + 1 < lf_bytes.size() && lf_bytes[place + 1] == '\n' ? 2 : 1, "\n");
    EXPECT_EQ(encode_group_text(c.text), lf_bytes);

    // A file that ends inside a character is not read.
    if (c.ends_in_a_character_of_two_bytes_or_more) {
        GroupTextDecoder cut_short;
        std::string partial;
        bool const decoded = cut_short.decode(std::string_view(c.bytes).substr(0, c.bytes.size() - 1), partial);
        EXPECT_FALSE(decoded && cut_short.finish(partial));
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, GroupTextSlices,
    testing::Values(SlicedFile { "C.UTF-8", "Utf8", "a\xC3\xA9\r\n\xE2\x82\xAC\rb\xF0\x9F\x94\xA5",
                        "a\xC3\xA9\n\xE2\x82\xAC\nb\xF0\x9F\x94\xA5", true },
        SlicedFile { "en_US.CP1252", "Cp1252", "caf\xE9\r\n\x80\rb", "caf\xC3\xA9\n\xE2\x82\xAC\nb", false },
        // Two bytes a character: cuts land between a lead byte and its partner.
        SlicedFile { "ja_JP.EUC-JP", "EucJp", "a\xB0\xA1\r\nb\xC9\xBD", "a\xE4\xBA\x9C\nb\xE8\xA1\xA8", true },
        // Second bytes that are ASCII ("\\" after 0xB3 and 0xA5): only a whole character ends where
        // plain ASCII may begin; long enough to span many of the stretches handed to the converter.
        SlicedFile { "zh_TW.BIG5", "Big5", big5_text(false), big5_text(true), true }),
    [](testing::TestParamInfo<SlicedFile> const& test) { return std::string(test.param.test_name); });

#endif
