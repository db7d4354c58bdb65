/*
 * Tables of UTF-16 paths pin two functions: has_group_ending, which accepts or refuses a path by
 * its ending, and destroyed_file_name, which derives the output path from the chosen one.
 */
#include "group_file/group_file_name.h"

#include <gtest/gtest.h>

using namespace shatterwick;

TEST(GroupFileName, AcceptsOnlyTheTwoExactEndings)
{
    struct Case {
        std::u16string_view path;
        bool accepted;
    };
    // Case counts beyond the first letter, the ending must stand last, and its dot belongs to it:
    // "Group" fails, while ".Group" passes with nothing before it.
    constexpr Case cases[] = {
        { u"D:/maps/bridge.group", true },
        { u"/home/me/bridge.Group", true },
        { u".Group", true },
        { u"/maps/bridge.GROUP", false },
        { u"/maps/bridge.gRoup", false },
        { u"/maps/bridge.Group.txt", false },
        { u"/maps/bridge.grp", false },
        { u"Group", false },
        { u"", false },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(has_group_ending(cases[i].path), cases[i].accepted);
    }
}

TEST(GroupFileName, OutputReplacesTheEndingWithDestroyedGroup)
{
    struct Case {
        std::u16string_view chosen;
        std::u16string_view output;
    };
    // The output ends in ".Group" even for a ".group" input, and an earlier "_destroyed" is kept
    // as part of the name, so it doubles.
    constexpr Case cases[] = {
        { u"D:\\maps\\bridge.group", u"D:\\maps\\bridge_destroyed.Group" },
        { u"D:\\maps\\bridge.Group", u"D:\\maps\\bridge_destroyed.Group" },
        { u"D:\\maps\\bridge_destroyed.Group", u"D:\\maps\\bridge_destroyed_destroyed.Group" },
        { u"D:\\maps\\.Group", u"D:\\maps\\_destroyed.Group" },
        { u"/home/m\u00E9/\u0436.group", u"/home/m\u00E9/\u0436_destroyed.Group" },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(destroyed_file_name(cases[i].chosen), cases[i].output);
    }
}
