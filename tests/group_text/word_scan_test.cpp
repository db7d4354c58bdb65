#include "group_text/word_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using shatterwick::detail::find_byte;

// Against the library's search, from every start, in texts whose length and matches lie on every side
// of a word's bounds, among bytes one bit away from the one sought (a borrow between the bytes
// of a word would mark them too).
TEST(WordScan, FindByteFindsWhatTheLibrarysSearchFinds)
{
    std::string const near_misses = "\xC4\x45\x04\x40\xC5";
    for (std::size_t length = 0; length <= 40; ++length) {
        for (std::size_t match = 0; match <= length; ++match) {
            std::string text;
            for (std::size_t i = 0; i < length; ++i)
                text += near_misses[i % near_misses.size()];
            // A second match, in the same word or the next, is found only past the first.
            for (std::size_t at = match; at < length; at += 3)
                text[at] = 'D';
            for (std::size_t from = 0; from <= length + 1; ++from) {
                SCOPED_TRACE(
                    testing::Message() << "length " << length << ", first D at " << match << ", from " << from);
                EXPECT_EQ(find_byte(text, 'D', from), std::string_view(text).find('D', from));
            }
        }
    }
}
