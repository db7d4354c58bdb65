/*
 * Checks how a destruction level becomes a set of damaged ids: the count, the list of levels, and
 * the draw with its text entries. Tests that need repeatable draws pass in a seeded generator; the
 * others use the overload that takes just the level.
 */
#include "damage/damage_pattern.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace shatterwick;

TEST(DamageCount, RoundsDown)
{
    struct Case {
        int level;
        int count;
    };
    // The count is level * 128 / 100 cut to a whole number: 90 gives 115.2 and so 115, 70 gives
    // 89.6 and so 89.
    constexpr Case cases[] = { { 100, 128 }, { 90, 115 }, { 80, 102 }, { 70, 89 }, { 60, 76 }, { 50, 64 }, { 40, 51 },
        { 30, 38 }, { 20, 25 }, { 10, 12 }, { 0, 0 } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(damage_count(c.level), c.count);
    }
}

TEST(DamageCount, MatchesWholeNumberDivisionForEveryLevel)
{
    // Also covers levels between the tens, where a floating-point product could land just below a
    // whole number.
    for (int level = 0; level <= 100; ++level) {
        SCOPED_TRACE(level);
        EXPECT_EQ(damage_count(level), level * 128 / 100);
    }
}

TEST(DestructionLevels, DescendFromHundredInTens)
{
    constexpr std::array<int, 11> expected { 100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0 };
    EXPECT_EQ(destruction_levels, expected);
}

TEST(DamagePattern, HoldsDistinctAscendingIdsWithMatchingEntries)
{
    // Shared by all rounds, so each one draws a new set.
    std::mt19937_64 generator(42);
    for (int level : destruction_levels) {
        SCOPED_TRACE(level);
        for (int round = 0; round < 20; ++round) {
            auto const pattern = make_damage_pattern(level, generator);
            // Asserted, as the loop below indexes both lists by the same position.
            ASSERT_EQ(pattern.damaged_ids.size(), static_cast<std::size_t>(damage_count(level)));
            ASSERT_EQ(pattern.damaged.size(), pattern.damaged_ids.size());
            for (std::size_t k = 0; k < pattern.damaged_ids.size(); ++k) {
                int const id = pattern.damaged_ids[k];
                EXPECT_GE(id, 0);
                EXPECT_LT(id, 128);
                // Strictly ascending order also rules out duplicates.
                if (k > 0) {
                    EXPECT_LT(pattern.damaged_ids[k - 1], id);
                }
                EXPECT_EQ(pattern.damaged[k], std::to_string(id) + " = 1;");
            }
        }
    }
}

TEST(DamagePattern, FullLevelListsEveryIdInNumericOrder)
{
    // All 128 ids are taken, so the outcome does not depend on the draw.
    auto const pattern = make_damage_pattern(100);
    ASSERT_EQ(pattern.damaged.size(), 128u);
    EXPECT_EQ(pattern.damaged.front(), "0 = 1;");
    EXPECT_EQ(pattern.damaged[9], "9 = 1;");
    // Sorted as text, "10 = 1;" would come before "9 = 1;".
    EXPECT_EQ(pattern.damaged[10], "10 = 1;");
    EXPECT_EQ(pattern.damaged.back(), "127 = 1;");
}

TEST(DamagePattern, ZeroLevelIsEmpty)
{
    auto const pattern = make_damage_pattern(0);
    EXPECT_TRUE(pattern.damaged_ids.empty());
    EXPECT_TRUE(pattern.damaged.empty());
}

TEST(DamagePattern, PlatformSeededDrawsDiffer)
{
    // Two equal sets of 64 out of 128 have a chance of about 1 in 10^37.
    EXPECT_NE(make_damage_pattern(50).damaged_ids, make_damage_pattern(50).damaged_ids);
}

TEST(DamagePattern, EveryIdIsDrawnAboutEquallyOften)
{
    // A draw biased toward low ids, or one that never reaches the top of the range, fails here.
    std::mt19937_64 generator(7);
    constexpr int draws = 20000;
    std::array<int, 128> hits {};
    for (int i = 0; i < draws; ++i)
        for (int id : make_damage_pattern(10, generator).damaged_ids)
            ++hits[static_cast<std::size_t>(id)];
    // Level 10 draws 12 ids, so each id is expected 20000 * 12 / 128 = 1875 times.
    double const expected = draws * 12.0 / 128.0;
    for (std::size_t id = 0; id < hits.size(); ++id) {
        SCOPED_TRACE(id);
        // The margin is about 281 hits, while chance alone spreads a fair count by a standard
        // deviation of about 41.
        EXPECT_NEAR(hits[id], expected, expected * 0.15);
    }
}
