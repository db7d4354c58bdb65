// Line ends between group text and a file: CR LF, a lone CR and LF into LF, whole and a slice at a
// time; LF into CR LF, with the characters past ASCII left to a writer. The expected texts come
// from plain byte-by-byte rules.

#include "group_text/line_ends.h"

#include "support/plain_line_ends.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>

using namespace shatterwick;

namespace {

// The bytes turned as a file comes, in two slices cut at `cut`.
std::string to_lf_in_two_slices(std::string_view bytes, std::size_t cut)
{
    std::string text(bytes.substr(0, cut));
    bool after_cr = false;
    detail::to_lf_line_ends(text, 0, after_cr);
    std::size_t const from = text.size();
    text.append(bytes.substr(cut));
    detail::to_lf_line_ends(text, from, after_cr);
    return text;
}

std::string to_lf_whole(std::string_view bytes)
{
    std::string text(bytes);
    detail::to_lf_line_ends(text);
    return text;
}

// Lines of 0 to 19 bytes, so that each line end falls at every place of the words the loops move at
// once; `other` now and then in place of a letter.
std::string random_lines(std::mt19937& random, std::string_view ends, char other)
{
    std::string bytes;
    while (bytes.size() < 100) {
        for (auto i = random() % 20; i > 0; --i)
            bytes += random() % 7 == 0 ? other : 'x';
        bytes += ends[random() % ends.size()];
        if (bytes.back() == '\r' && random() % 2 == 0)
            bytes += '\n';
    }
    return bytes;
}

} // namespace

TEST(LineEnds, TurnsEveryLineEndIntoOneLf)
{
    struct Case {
        std::string_view bytes;
        std::string_view text;
    };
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
        EXPECT_EQ(to_lf_whole(c.bytes), c.text);
        // Cut anywhere, between a CR and its LF too.
        for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut)
            EXPECT_EQ(to_lf_in_two_slices(c.bytes, cut), c.text) << "cut at " << cut;
    }
}

// Line ends at every distance from one another, whole and cut anywhere.
TEST(LineEnds, LineEndsAtAnyDistanceBecomeOneLf)
{
    std::mt19937 random(13);
    for (int round = 0; round < 200; ++round) {
        std::string const bytes = random_lines(random, "\r\n", 'y');
        std::string const expected = testing_support::with_lf_line_ends(bytes);
        SCOPED_TRACE(bytes);
        EXPECT_EQ(to_lf_whole(bytes), expected);
        EXPECT_EQ(to_lf_in_two_slices(bytes, random() % (bytes.size() + 1)), expected);
    }
}

// Every LF becomes CR LF, after what the bytes already hold; where a writer is given, each byte past
// ASCII goes to it, and this one writes "#" in its place.
TEST(LineEnds, LfBecomesCrLfAtAnyDistance)
{
    std::mt19937 random(31);
    for (int round = 0; round < 200; ++round) {
        std::string const text = random_lines(random, "\n", '\xE9');
        std::string plain;
        std::string with_writer;
        for (char const c : text) {
            plain += c == '\n' ? std::string("\r\n") : std::string(1, c);
            with_writer += c == '\n' ? std::string("\r\n") : c == '\xE9' ? std::string("#") : std::string(1, c);
        }
        SCOPED_TRACE(text);
        std::string bytes = "head";
        detail::append_with_crlf(text, bytes);
        EXPECT_EQ(bytes, "head" + plain);

        bytes = "head";
        EXPECT_TRUE(detail::append_with_crlf(text, bytes, [](char const*& in, char const*, char*& out) {
            ++in;
            *out++ = '#';
            return true;
        }));
        EXPECT_EQ(bytes, "head" + with_writer);
    }
}

TEST(LineEnds, ACharacterTheWriterRefusesLeavesTheBytesAsTheyWere)
{
    std::string const text = std::string(40, 'x') + "\n" + std::string(30, 'y') + "\xE9\n";
    std::string bytes = "head";
    EXPECT_FALSE(detail::append_with_crlf(text, bytes, [](char const*&, char const*, char*&) { return false; }));
    EXPECT_EQ(bytes, "head");
}
