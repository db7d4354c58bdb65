#pragma once

// Decides what one Destroy run marks as damaged: how many sub-part ids a level takes,
// which ids are drawn, and the text of their damage entries. Pure values: no I/O, no UI.

#include <array>
#include <random>
#include <string>
#include <vector>

namespace shatterwick {

// The sub-part ids run from 0 to id_count - 1; the same number scales the count rule.
constexpr int id_count = 128;

// The levels the panel offers, in the order it offers them; the first is selected at start.
constexpr std::array<int, 11> destruction_levels { 100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0 };

struct DamagePattern {
    std::vector<int> damaged_ids; // Distinct, strictly ascending, each in [0, id_count).
    std::vector<std::string> damaged; // "<id> = 1;" for each id, in the same order.
};

// Number of ids a level takes: level / 100 * 128, rounded down. Levels outside 0..100 are clamped.
int damage_count(int level);

// A fresh draw seeded by the platform on every call; nothing can reproduce it.
DamagePattern make_damage_pattern(int level);

// The same draw from a caller's generator, so that tests can repeat one.
DamagePattern make_damage_pattern(int level, std::mt19937_64& generator);

} // namespace shatterwick
