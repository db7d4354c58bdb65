// What only Windows shows: decoding follows the ANSI code page, output line ends are CR LF, and
// conversions go in chunks that never cut a character.

#include "damage/block_rewriting.h"
#include "group_file/code_page_conversion.h"
#include "group_file/group_text.h"

#include <windows.h>

#include <gtest/gtest.h>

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

TEST(ConversionChunks, DoubleByteCharactersAreNeverCut)
{
    // Shift-JIS (code page 932): "亜" is 88 9F, its trail byte in the lead byte range too, so only
    // counting from a known boundary tells lead from trail; "表" ends in 5C, a backslash alone.
    std::string const bytes = "\x88\x9F\x88\x9F"
                              "a\x89\x40\x95\x5C\x88\x9F";
    std::string const text = "\xE4\xBA\x9C\xE4\xBA\x9C"
                             "a\xE9\x99\xA2\xE8\xA1\xA8\xE4\xBA\x9C";
    for (std::size_t chunk = 2; chunk <= bytes.size(); ++chunk) {
        SCOPED_TRACE(chunk);
        std::size_t const end = detail::code_page_chunk_end(bytes, 932, chunk);
        EXPECT_TRUE(end == chunk || end == chunk - 1);
        EXPECT_EQ(detail::decode_code_page(bytes, 932, chunk), text);
    }
    EXPECT_FALSE(detail::decode_code_page("a\x88", 932, 2)); // A lead byte at the very end.
}

TEST(ConversionChunks, Utf8CharactersAreNeverCut)
{
    std::string const text = "\xC3\xA9\xE2\x82\xAC"
                             "a\xC3\xA9\xE2\x82\xAC";
    for (std::size_t chunk = 4; chunk <= text.size(); ++chunk) {
        SCOPED_TRACE(chunk);
        std::string bytes;
        EXPECT_TRUE(detail::encode_code_page(text, 1252, chunk, bytes));
        EXPECT_EQ(bytes,
            "\xE9\x80"
            "a\xE9\x80");
    }
    std::string bytes;
    EXPECT_FALSE(detail::encode_code_page("\xD0\xB6", 1252, 8, bytes)); // No Cyrillic in 1252.
}
