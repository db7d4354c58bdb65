/*
 * Turns a level into a random set of ids and their entry texts: the level fixes the count, a
 * partial shuffle picks the ids, and sorting puts them in order before the text is built.
 */
#include "damage/damage_pattern.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

namespace shatterwick {

int damage_count(int level)
{
    // Bounds the count to 0..128, so the shuffle below cannot run past its array: level 250 acts
    // as 100 and gives 128.
    level = std::clamp(level, 0, 100);
    // Truncate, don't round: level 70 gives 89 ids, not 90.
    return static_cast<int>(level / 100.0 * id_count);
}

DamagePattern make_damage_pattern(int level)
{
    std::random_device device;
    std::seed_seq seed { device(), device(), device(), device(), device(), device(), device(), device() };
    std::mt19937_64 generator(seed);
    return make_damage_pattern(level, generator);
}

DamagePattern make_damage_pattern(int level, std::mt19937_64& generator)
{
    auto const count = static_cast<std::size_t>(damage_count(level));

    // Partial Fisher-Yates shuffle: the first `count` slots become a uniformly drawn set.
    std::array<int, id_count> ids {};
    std::iota(ids.begin(), ids.end(), 0);
    for (std::size_t i = 0; i < count; ++i) {
        // Both bounds are inclusive. Starting at i leaves earlier picks untouched, so no id
        // repeats; at i = 127 only slot 127 remains.
        std::uniform_int_distribution<std::size_t> pick(i, ids.size() - 1);
        std::swap(ids[i], ids[pick(generator)]);
    }

    DamagePattern pattern;
    pattern.damaged_ids.assign(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(count));
    // The shuffle leaves the ids in draw order; sorting first makes the entries built below ascend
    // too.
    std::sort(pattern.damaged_ids.begin(), pattern.damaged_ids.end());
    pattern.damaged.reserve(pattern.damaged_ids.size());
    for (int id : pattern.damaged_ids)
        pattern.damaged.push_back(std::to_string(id) + " = 1;");
    return pattern;
}

} // namespace shatterwick
