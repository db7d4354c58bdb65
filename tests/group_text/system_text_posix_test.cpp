// The POSIX back-end against iconv itself, in every codeset of glibc's list of supported locales
// and two more, each in a real locale that the build makes with localedef beside this test and
// names through LOCPATH: what a file becomes, read or written a slice at a time, is byte for byte
// what one iconv call on the whole of it gives.

#include "group_text/group_text.h"
#include "group_text/user_codeset.h"

#include "support/plain_line_ends.h"
#include "support/text_in_pieces.h"
#include "support/user_locale.h"
#include "support/whole_iconv.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <iconv.h>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using namespace shatterwick;

namespace {

using testing_support::in_pieces;
using testing_support::pieces_of;
using testing_support::WholeIconv;
using testing_support::with_lf_line_ends;

iconv_t const no_converter = reinterpret_cast<iconv_t>(-1);

// The folder of locales that the build makes beside this test.
std::string built_locales()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "locales").string();
}

std::optional<std::string> iconv_whole(char const* to, char const* from, std::string_view text)
{
    return WholeIconv(to, from).convert(text);
}

// What reading a file of these bytes must give: the whole of it through iconv, then the line ends.
std::optional<std::string> text_of(char const* codeset, std::string_view bytes)
{
    std::optional<std::string> const text = iconv_whole("UTF-8", codeset, bytes);
    if (!text)
        return std::nullopt;
    return with_lf_line_ends(*text);
}

// Every byte sequence that iconv decodes alone in the codeset, tried a byte at a time, the shorter
// ones first.
std::vector<std::string> every_character(char const* codeset)
{
    iconv_t const decoder = iconv_open("UTF-8", codeset);
    if (decoder == no_converter) {
        ADD_FAILURE() << "iconv cannot decode " << codeset;
        return {};
    }
    std::vector<std::string> characters;
    std::vector<std::string> waiting { std::string() }; // Starts of characters not yet whole.
    for (int length = 1; length <= 4 && !waiting.empty(); ++length) {
        std::vector<std::string> longer;
        for (std::string sequence : waiting) {
            sequence.push_back('\0');
            for (int byte = 0; byte < 256; ++byte) {
                sequence.back() = static_cast<char>(byte);
                iconv(decoder, nullptr, nullptr, nullptr, nullptr);
                char* in = sequence.data();
                std::size_t in_left = sequence.size();
                char out[64];
                char* out_pos = out;
                std::size_t out_left = sizeof out;
                if (iconv(decoder, &in, &in_left, &out_pos, &out_left) != static_cast<std::size_t>(-1))
                    characters.push_back(sequence);
                else if (errno == EINVAL)
                    longer.push_back(sequence);
            }
        }
        waiting = std::move(longer);
    }
    iconv_close(decoder);
    EXPECT_TRUE(waiting.empty()) << codeset << " has characters of more than four bytes";
    return characters;
}

// Every pair of the characters of one byte, where a letter and a mark after it may join.
std::vector<std::string> pairs_of_one_byte(std::vector<std::string> const& characters)
{
    std::string one_byte;
    for (std::string const& character : characters)
        one_byte += character.size() == 1 ? character : std::string();
    std::vector<std::string> pairs;
    for (char const first : one_byte)
        for (char const second : one_byte)
            pairs.push_back({ first, second });
    return pairs;
}

// A file of the characters one after the other; then each followed by ASCII, which a converter
// that holds a character back would put before it (a letter, a brace, a space, a digit and every
// line end); then the pairs, each followed by a space.
std::string file_of(std::vector<std::string> const& characters, std::vector<std::string> const& pairs)
{
    constexpr std::string_view followers[] = { "}", " ", "\n", "a", "\r\n", "Z", "\r", "0", "\t", "=" };
    std::string bytes;
    for (std::string const& character : characters)
        bytes += character;
    std::size_t next = 0;
    for (std::string const& character : characters) {
        bytes += character;
        bytes += followers[next++ % std::size(followers)];
    }
    for (std::string const& pair : pairs) {
        bytes += pair;
        bytes += ' ';
    }
    return bytes;
}

// The slices a file is read in and the pieces group text is written in: short ones that cut the
// characters at every place, and long ones.
constexpr std::size_t slice_sizes[] = { 7, 64, 4093, std::size_t { 1 } << 20 };

// A locale that the build made, as the user's, with its codeset after the dot ("zh_HK.BIG5-HKSCS").
class BuiltLocale : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(user_locale.is_installed()) << "the build makes the locale " << GetParam() << " in " << path;
        ASSERT_EQ(detail::user_codeset(), codeset);
    }

    std::string const path = built_locales();
    std::string const codeset = GetParam().substr(GetParam().find('.') + 1);
    testing_support::UserLocale user_locale { GetParam().c_str(), path.c_str() };
};

// Each of the codeset's characters, then each followed by ASCII, then pairs, in one file: decoded,
// and the text of what encodes encoded back, whole and a slice at a time, like iconv on the whole.
TEST_P(BuiltLocale, EveryCharacterConvertsLikeOneIconvCallOnTheWholeText)
{
    std::vector<std::string> const characters = every_character(codeset.c_str());
    ASSERT_FALSE(characters.empty());
    std::vector<std::string> const pairs = pairs_of_one_byte(characters);
    std::string const bytes = file_of(characters, pairs);
    std::optional<std::string> const text = text_of(codeset.c_str(), bytes);
    ASSERT_TRUE(text);
    EXPECT_TRUE(decode_group_text(bytes) == text);
    for (std::size_t const slice_size : slice_sizes) {
        SCOPED_TRACE(slice_size);
        EXPECT_TRUE(in_pieces<GroupTextDecoder>(pieces_of(bytes, slice_size)) == text);
    }

    // glibc decodes some characters, and in TCVN5712-1 some pairs, that it cannot encode again.
    WholeIconv decoder("UTF-8", codeset.c_str());
    WholeIconv encoder(codeset.c_str(), "UTF-8");
    auto const encodable = [&](std::vector<std::string> const& all) {
        std::vector<std::string> kept;
        for (std::string const& bytes_of_one : all) {
            std::optional<std::string> const alone = decoder.convert(bytes_of_one);
            if (alone && encoder.convert(*alone))
                kept.push_back(bytes_of_one);
        }
        return kept;
    };
    std::optional<std::string> const encodable_text
        = text_of(codeset.c_str(), file_of(encodable(characters), encodable(pairs)));
    ASSERT_TRUE(encodable_text);
    std::optional<std::string> const encoded = encoder.convert(*encodable_text);
    ASSERT_TRUE(encoded);
    EXPECT_TRUE(encode_group_text(*encodable_text) == encoded);
    for (std::size_t const piece_size : slice_sizes) {
        SCOPED_TRACE(piece_size);
        EXPECT_TRUE(in_pieces<GroupTextEncoder>(pieces_of(*encodable_text, piece_size)) == encoded);
    }
}

// Each character that iconv holds back, alone in a file, where the end of the file is all that
// comes after it (decoding it, or encoding what it decodes to): read, and its text written back,
// like iconv on it.
TEST_P(BuiltLocale, EachHeldBackCharacterEndingTheFileConvertsLikeIconv)
{
    WholeIconv decoder("UTF-8", codeset.c_str());
    WholeIconv encoder(codeset.c_str(), "UTF-8");
    for (std::string const& character : every_character(codeset.c_str())) {
        std::optional<std::string> const alone = decoder.convert(character);
        ASSERT_TRUE(alone);
        bool const held_back = decoder.held_back() || (encoder.convert(*alone) && encoder.held_back());
        if (!held_back)
            continue;
        std::string const text = with_lf_line_ends(*alone);
        std::optional<std::string> const decoded = decode_group_text(character);
        std::optional<std::string> const encoded = encode_group_text(text);
        if (decoded != text || encoded != encoder.convert(text)) {
            std::ostringstream bytes;
            for (char byte : character)
                bytes << std::hex << static_cast<int>(static_cast<unsigned char>(byte)) << ' ';
            ADD_FAILURE() << "the file " << bytes.str() << "in " << codeset;
        }
    }
}

// The codesets of the locales the build made: one for each charmap of glibc's list of supported
// locales but UTF-8 (which is checked in place, never through iconv), Windows-1252 and TCVN5712-1.
std::vector<std::string> built_locale_names()
{
    std::vector<std::string> names;
    std::istringstream listed(SHATTERWICK_TEST_LOCALES);
    for (std::string name; listed >> name;)
        names.push_back(name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Codesets, BuiltLocale, testing::ValuesIn(built_locale_names()),
    [](testing::TestParamInfo<std::string> const& locale) {
        // "zh_HK.BIG5-HKSCS" becomes "Big5Hkscs".
        std::string name;
        bool word_start = true;
        for (char c : locale.param.substr(locale.param.find('.') + 1)) {
            if (c == '-' || c == '_') {
                word_start = true;
                continue;
            }
            name += word_start ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            word_start = false;
        }
        return name;
    });

// The faults these tests found, as short files: BIG5-HKSCS holds Ê back when encoding, to see
// whether a mark follows that it joins (it was written after " one"); TCVN5712-1 holds every
// letter and brace back when decoding (a file's last "}" was lost), and joins "A" and an accent
// after it; Windows-1255 joins a letter and a point after it when decoding.
TEST(HeldBackCharacters, ComeOutWhereTheyStand)
{
    struct Case {
        char const* locale;
        std::string_view bytes;
        std::string_view text;
        std::string_view written; // The text written back.
    };
    constexpr Case cases[] = {
        { "zh_HK.BIG5-HKSCS", "// \x88\x66 one", "// \xC3\x8A one", "// \x88\x66 one" },
        { "zh_HK.BIG5-HKSCS", "\x88\x66", "\xC3\x8A", "\x88\x66" },
        { "vi_VN.TCVN5712-1", "Block\r\n{\r\n}", "Block\n{\n}", "Block\n{\n}" },
        { "vi_VN.TCVN5712-1", "A\xB3 = 1;", "\xC3\x81 = 1;", "\x83 = 1;" },
        { "yi_US.CP1255", "\xF9\xD1 a", "\xEF\xAC\xAA a", "\xF9\xD1 a" },
    };
    std::string const path = built_locales();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.locale);
        SCOPED_TRACE(c.bytes);
        testing_support::UserLocale const user_locale { c.locale, path.c_str() };
        ASSERT_TRUE(user_locale.is_installed()) << "the build makes the locale " << c.locale << " in " << path;
        EXPECT_EQ(decode_group_text(std::string(c.bytes)), c.text);
        // A byte at a time, with an empty slice after each, which must not end the text there.
        GroupTextDecoder byte_by_byte;
        std::string text;
        for (char byte : c.bytes) {
            EXPECT_TRUE(byte_by_byte.decode(std::string_view(&byte, 1), text));
            EXPECT_TRUE(byte_by_byte.decode({}, text));
        }
        EXPECT_TRUE(byte_by_byte.finish(text));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(encode_group_text(c.text), c.written);
    }
}

} // namespace
