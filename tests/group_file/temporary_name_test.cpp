#include "group_file/temporary_name.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

using namespace shatterwick;

namespace {

constexpr std::size_t random_letters = 6;
// A dot and the random letters, after the target's name.
constexpr std::size_t added = 1 + random_letters;

template <typename Name> bool ends_in_random_letters(Name const& name)
{
    if (name.size() < added || name[name.size() - added] != '.')
        return false;
    for (std::size_t i = name.size() - random_letters; i < name.size(); ++i) {
        auto const c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

} // namespace

// The name a user recognises beside the output, should a power cut leave it behind.
TEST(TemporaryName, IsTheTargetsNameAndSixRandomLettersOrDigits)
{
    std::string const name = temporary_name(std::string("bridge_destroyed.Group"));
    EXPECT_EQ(name.size(), std::string("bridge_destroyed.Group").size() + added);
    EXPECT_EQ(name.substr(0, name.size() - added), "bridge_destroyed.Group");
    EXPECT_TRUE(ends_in_random_letters(name)) << name;

    std::u16string const wide = temporary_name(std::u16string(u"bridge_destroyed.Group"));
    EXPECT_EQ(wide.substr(0, wide.size() - added), u"bridge_destroyed.Group");
    EXPECT_TRUE(ends_in_random_letters(wide));
}

TEST(TemporaryName, DrawsItsLettersAnew)
{
    std::string const target = "bridge_destroyed.Group";
    EXPECT_NE(temporary_name(target), temporary_name(target));
}

// A name that would pass the longest a file name may be, or one the system has refused as too
// long, gives way to the short form; one that just fits keeps its own.
TEST(TemporaryName, TakesTheShortFormWhereTheNameWouldBeTooLong)
{
    struct Case {
        std::size_t target_size;
        bool too_long; // The system has said so.
        bool short_form;
    };
    constexpr Case cases[] = {
        { longest_file_name - added, false, false },
        { longest_file_name - added + 1, false, true },
        { 1, true, true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.target_size);
        std::string const target(c.target_size, 'n');
        std::string const name = temporary_name(target, c.too_long);
        EXPECT_TRUE(ends_in_random_letters(name)) << name;
        EXPECT_EQ(name.substr(0, name.size() - added), c.short_form ? "shatterwick" : target);
        EXPECT_LE(name.size(), longest_file_name);
    }
}
