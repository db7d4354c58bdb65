// What only Windows shows: decoding follows the ANSI code page, output line ends are CR LF, and
// conversions go in chunks that never cut a character.

#include "damage/block_rewriting.h"
#include "group_text/code_page_conversion.h"
#include "group_text/group_text.h"

#include "support/text_in_pieces.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace shatterwick;
using namespace std::string_literals;

namespace {

void require_code_page(UINT code_page)
{
    ASSERT_EQ(GetACP(), code_page) << "the test runs in the wrong locale";
}

} // namespace

TEST(Cp1252, RefusesTheFiveUndefinedBytesOnly)
{
    require_code_page(1252);
    for (int value = 0x80; value <= 0x9F; ++value) {
        bool const undefined = value == 0x81 || value == 0x8D || value == 0x8F || value == 0x90 || value == 0x9D;
        SCOPED_TRACE(value);
        EXPECT_EQ(decode_group_text("Block\n"s + static_cast<char>(value)).has_value(), !undefined);
        // Also amid longer text, where eight bytes are taken at a time.
        EXPECT_EQ(decode_group_text("Block\n{\n  Name = \""s + static_cast<char>(value) + "\";\n}\n").has_value(),
            !undefined);
    }
    EXPECT_EQ(decode_group_text("\x80"), "\xE2\x82\xAC"); // The euro sign.
    EXPECT_EQ(decode_group_text("caf\xE9"), "caf\xC3\xA9");
}

TEST(Cp1252, WritesCrLfThroughoutAndKeepsEveryOtherByte)
{
    require_code_page(1252);
    std::string all_defined;
    for (int value = 1; value < 256; ++value) {
        bool const undefined = value == 0x81 || value == 0x8D || value == 0x8F || value == 0x90 || value == 0x9D;
        if (!undefined && value != '\r' && value != '\n')
            all_defined += static_cast<char>(value);
    }
    std::string const bytes = "\xEF\xBB\xBF" + all_defined + "\r\n" + all_defined + "\r" + "x\n\ny\0"s;
    auto const text = decode_group_text(bytes);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find('\r'), std::string::npos);
    EXPECT_EQ(encode_group_text(*text), "\xEF\xBB\xBF" + all_defined + "\r\n" + all_defined + "\r\nx\r\n\r\ny\0"s);
}

TEST(Cp1252, WholePathFromFileBytesToFileBytes)
{
    require_code_page(1252);
    // The deletion marker line is indented by two letters of the code page, one byte each.
    std::string const file = "Block\r\n{\r\n\xE9\xE9"
                             "DamageThreshold = 1;\r\n\xE9\xE9"
                             "DeleteAfterDeath = 1;\r\n}\r\n";
    auto const text = decode_group_text(file);
    ASSERT_TRUE(text);
    std::vector<std::string> const entries { "4 = 1;", "40 = 1;" };
    EXPECT_EQ(encode_group_text(rewrite_blocks(*text, entries)),
        "Block\r\n{\r\n\xE9\xE9"
        "DamageThreshold = 1;\r\n\xE9\xE9"
        "DeleteAfterDeath = 1;\r\n"
        "  Damaged\r\n  {\r\n    4 = 1;\r\n    40 = 1;\r\n  }\r\n}\r\n");
}

TEST(Cp1251, RefusesItsUndefinedByteAndCountsLettersAsCharacters)
{
    require_code_page(1251);
    EXPECT_FALSE(decode_group_text("Block\n\x98"));
    // Three Cyrillic letters of indentation give a filler of three spaces.
    std::string const file = "Block\r\n\xE0\xE1\xE2"
                             "DamageThreshold = 1;\r\n\xE0\xE1\xE2"
                             "DeleteAfterDeath = 1;\r\n";
    auto const text = decode_group_text(file);
    ASSERT_TRUE(text);
    std::vector<std::string> const entries { "7 = 1;" };
    EXPECT_EQ(
        encode_group_text(rewrite_blocks(*text, entries)), file + "   Damaged\r\n   {\r\n     7 = 1;\r\n   }\r\n");
}

TEST(Cp932, SlicesCutBetweenLeadAndTrailByteDecodeLikeTheWholeFile)
{
    require_code_page(932);
    // "亜" is 88 9F, its trail byte in the lead byte range too; "表" ends in 5C, a backslash alone.
    std::string const bytes = "a\x88\x9F\r\n\x95\x5C\x88\x9F";
    std::string const text = "a\xE4\xBA\x9C\n\xE8\xA1\xA8\xE4\xBA\x9C";
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(testing_support::in_pieces<GroupTextDecoder>(testing_support::cut_at(bytes, cut)), text);
    }
    EXPECT_EQ(encode_group_text(text), "a\x88\x9F\r\n\x95\x5C\x88\x9F");
    GroupTextDecoder cut_short;
    std::string decoded;
    EXPECT_FALSE(cut_short.decode("a\x88", decoded) && cut_short.finish(decoded));
}

namespace {

// The single-byte and double-byte code pages this Windows (or Wine) offers.
std::vector<UINT> code_pages(UINT max_char_size)
{
    std::vector<UINT> found;
    for (UINT code_page = 1; code_page < 65000; ++code_page) {
        CPINFO info {};
        if (IsValidCodePage(code_page) && GetCPInfo(code_page, &info) && info.MaxCharSize == max_char_size)
            found.push_back(code_page);
    }
    return found;
}

// What the system itself makes of `bytes`, strictly, as UTF-8; single-byte code pages map each
// byte they leave undefined to the C1 control of the same value, which counts as a failure.
std::optional<std::string> system_decode(std::string_view bytes, UINT code_page, bool single_byte)
{
    if (bytes.empty())
        return std::string();
    int const length = static_cast<int>(bytes.size());
    std::wstring wide(bytes.size(), L'\0');
    int const got = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), length, wide.data(), length);
    if (got <= 0)
        return std::nullopt;
    wide.resize(static_cast<std::size_t>(got));
    if (single_byte)
        for (wchar_t c : wide)
            if (c >= 0x80 && c <= 0x9F)
                return std::nullopt;
    std::string text(wide.size() * 3, '\0');
    int const size = WideCharToMultiByte(
        CP_UTF8, 0, wide.data(), got, text.data(), static_cast<int>(text.size()), nullptr, nullptr);
    text.resize(static_cast<std::size_t>(size));
    return text;
}

// What the system makes of UTF-8 `text` in the code page, with no best-fit stand-in.
std::optional<std::string> system_encode(std::string_view text, UINT code_page)
{
    std::wstring wide(text.size(), L'\0');
    int const got = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
        wide.data(), static_cast<int>(wide.size()));
    if (got <= 0)
        return std::nullopt;
    std::string bytes(text.size() * 2 + 4, '\0');
    BOOL used_default = FALSE;
    int const size = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), got, bytes.data(),
        static_cast<int>(bytes.size()), nullptr, &used_default);
    if (size <= 0 || used_default)
        return std::nullopt;
    bytes.resize(static_cast<std::size_t>(size));
    return bytes;
}

std::string utf8_of(char32_t code_point)
{
    std::wstring const wide(1, static_cast<wchar_t>(code_point));
    std::string text(4, '\0');
    text.resize(
        static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), 1, text.data(), 4, nullptr, nullptr)));
    return text;
}

// Each character in [first, end), but the surrogates, one by one against the system's encoding.
void expect_encoding_like_the_system(detail::CodePage& conversion, UINT code_page, char32_t first, char32_t end)
{
    for (char32_t code_point = first; code_point < end; ++code_point) {
        if (code_point >= 0xD800 && code_point <= 0xDFFF)
            continue;
        std::string const text = utf8_of(code_point);
        std::string bytes;
        bool const encoded = conversion.encode(text, bytes);
        auto const expected = system_encode(text, code_page);
        ASSERT_EQ(encoded, expected.has_value()) << "U+" << std::hex << static_cast<unsigned>(code_point);
        if (encoded) {
            ASSERT_EQ(bytes, *expected) << "U+" << std::hex << static_cast<unsigned>(code_point);
        }
    }
}

} // namespace

TEST(CodePageConversion, AnsiCodePagesAgreeWithAscii)
{
    for (UINT code_page :
        { 874u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u, 1257u, 1258u, 932u, 936u, 949u, 950u }) {
        SCOPED_TRACE(code_page);
        EXPECT_TRUE(detail::CodePage(code_page).passes_ascii());
    }
}

// The tables against the system's own conversion, for every single-byte code page there is: all
// 256 bytes one by one, every character of the code page and the characters beside them, and
// random texts that mix ASCII with the code page's other characters.
TEST(CodePageConversion, SingleByteTablesAgreeWithTheSystem)
{
    std::vector<UINT> const single_byte = code_pages(1);
    ASSERT_FALSE(single_byte.empty());
    std::mt19937 random(1252);
    for (UINT code_page : single_byte) {
        SCOPED_TRACE(code_page);
        detail::CodePage conversion(code_page);
        ASSERT_TRUE(conversion.is_single_byte());
        std::string defined;
        for (int value = 0; value < 256; ++value) {
            std::string const byte(1, static_cast<char>(value));
            std::string text;
            bool const decoded = conversion.decode(byte, text);
            auto const expected = system_decode(byte, code_page, true);
            EXPECT_EQ(decoded, expected.has_value()) << "byte " << value;
            if (!decoded || !expected)
                continue;
            EXPECT_EQ(text, *expected) << "byte " << value;
            if (text != "\r" && text != "\n")
                defined += byte; // Line ends come back as CR LF.
        }
        // Undefined bytes decode to C1 controls, which are left out with them.
        expect_encoding_like_the_system(conversion, code_page, 0xA0, 0x3000);
        // Random texts; the ANSI code pages, one character a byte both ways, also come back whole.
        bool const ansi = code_page == 874 || (code_page >= 1250 && code_page <= 1258);
        std::uniform_int_distribution<std::size_t> pick(0, defined.size() - 1);
        for (int round = 0; round < 20; ++round) {
            std::string bytes;
            for (int i = 0; i < 200; ++i)
                bytes += random() % 4 == 0 ? defined[pick(random)] : static_cast<char>('a' + random() % 26);
            std::string text;
            ASSERT_TRUE(conversion.decode(bytes, text));
            EXPECT_EQ(text, system_decode(bytes, code_page, true));
            std::string back;
            EXPECT_EQ(conversion.encode(text, back), system_encode(text, code_page).has_value());
            EXPECT_EQ(back, system_encode(text, code_page).value_or(back));
            if (ansi) {
                EXPECT_EQ(back, bytes);
            }
        }
        // Line ends in the code page's own bytes, CR LF.
        std::string bytes;
        EXPECT_TRUE(conversion.encode("x\ny", bytes));
        EXPECT_EQ(bytes, system_encode("x\r\ny", code_page));
    }
}

TEST(CodePageConversion, DoubleBytePagesAgreeWithTheSystemWhateverTheSpan)
{
    struct Case {
        UINT code_page;
        std::string bytes; // ASCII, then characters of two bytes, a trail byte that looks like ASCII among them.
    };
    Case const cases[] = {
        { 932,
            "a\x88\x9F\x88\x9F"
            "b\x89\x40\x95\x5C\x88\x9F"
            "c" },
        { 936,
            "a\xB0\xA1\xB0\xA2"
            "b\xC4\xE3"
            "c" },
        { 949,
            "a\xB0\xA1\xB0\xA2"
            "b\xC7\xD1"
            "c" },
        { 950,
            "a\xA4\x40\xA4\x41"
            "b\xA7\x5C"
            "c" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.code_page);
        auto const expected = system_decode(c.bytes, c.code_page, false);
        ASSERT_TRUE(expected);
        for (std::size_t span = 2; span <= c.bytes.size(); ++span) {
            SCOPED_TRACE(span);
            detail::CodePage conversion(c.code_page, span);
            std::string text;
            EXPECT_TRUE(conversion.decode(c.bytes, text));
            EXPECT_EQ(text, *expected);
            std::string bytes;
            EXPECT_TRUE(conversion.encode(text, bytes));
            EXPECT_EQ(bytes, c.bytes);
        }
        std::string text;
        EXPECT_FALSE(detail::CodePage(c.code_page).decode(c.bytes.substr(0, 2), text)); // A lead byte alone.
    }
    std::string bytes;
    EXPECT_FALSE(detail::CodePage(932).encode("\xD0\xB6\xC3\xA9", bytes)); // No "é" in Shift-JIS.
}

// The tables of the double-byte code pages against the system's own conversion: every byte past
// ASCII alone, every lead byte with every byte after it, and every character below U+10000.
TEST(CodePageConversion, DoubleByteTablesAgreeWithTheSystem)
{
    for (UINT code_page : { 932u, 936u, 949u, 950u }) {
        SCOPED_TRACE(code_page);
        detail::CodePage conversion(code_page);
        for (int first = 0x80; first < 0x100; ++first) {
            std::vector<std::string> forms { std::string(1, static_cast<char>(first)) };
            if (IsDBCSLeadByteEx(code_page, static_cast<BYTE>(first))) {
                forms.clear();
                for (int second = 0; second < 0x100; ++second)
                    forms.push_back(std::string { static_cast<char>(first), static_cast<char>(second) });
            }
            for (auto const& bytes : forms) {
                std::string text;
                bool const decoded = conversion.decode(bytes, text);
                auto const expected = system_decode(bytes, code_page, false);
                ASSERT_EQ(decoded, expected.has_value())
                    << std::hex << "bytes " << first << " "
                    << static_cast<unsigned>(static_cast<unsigned char>(bytes.back()));
                if (decoded) {
                    ASSERT_EQ(text, *expected);
                }
            }
        }
        expect_encoding_like_the_system(conversion, code_page, 0x80, 0x10000);
        std::string bytes;
        EXPECT_FALSE(conversion.encode("\xF0\x9F\x94\xA5", bytes)); // Past U+FFFF: none of them has it.
    }
}

TEST(CodePageConversion, Utf8CharactersAreNeverCut)
{
    std::string const text = "\xC3\xA9\xE2\x82\xAC"
                             "a\xC3\xA9\xE2\x82\xAC\n";
    for (std::size_t span = 2; span <= text.size(); ++span) {
        SCOPED_TRACE(span);
        std::string bytes;
        EXPECT_TRUE(detail::CodePage(1252, span).encode(text, bytes));
        EXPECT_EQ(bytes,
            "\xE9\x80"
            "a\xE9\x80\r\n");
        std::string double_byte;
        EXPECT_TRUE(detail::CodePage(932, span).encode("a\xE4\xBA\x9C\xE4\xBA\x9C\n", double_byte));
        EXPECT_EQ(double_byte, "a\x88\x9F\x88\x9F\r\n");
    }
    std::string bytes;
    EXPECT_FALSE(detail::CodePage(1252).encode("\xD0\xB6", bytes)); // No Cyrillic in 1252.
}
