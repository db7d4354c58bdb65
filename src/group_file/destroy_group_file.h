#pragma once

// One Destroy run from the chosen file to the written output: read, draw, rewrite, name, save.
// Shows nothing: it says which step ended the run, and the caller shows that step's box.

#include "damage/damage_pattern.h"

#include <QString>

#include <functional>

namespace shatterwick {

enum class DestroyOutcome {
    read_failed, // Nothing was drawn, and no file was created or changed.
    save_failed, // No output was put in place; an earlier output is as it was.
    created, // The output is written whole.
};

// Draws the run's pattern for a level; the platform-seeded draw unless a test gives another.
using PatternDraw = std::function<DamagePattern(int level)>;

// Writes the "_destroyed.Group" copy of `chosen` at `level`. The chosen file is only read. An
// exception in a step (running out of memory, a random source that fails, anything else) ends
// the run with that step's outcome, as any other failure of the step does.
[[nodiscard]] DestroyOutcome destroy_group_file(QString const& chosen, int level, PatternDraw const& draw = {});

} // namespace shatterwick
