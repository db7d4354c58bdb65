#pragma once

// One Destroy run from the chosen file to the written output: read, draw, rewrite, name, save.
// Shows nothing: it says which step ended the run, and the caller shows that step's box. A run
// tells how far it has come as it goes, and may be stopped there.

#include "damage/damage_pattern.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace shatterwick {

enum class DestroyOutcome {
    read_failed, // Nothing was drawn, and no file was created or changed.
    save_failed, // No output was put in place; an earlier output is as it was.
    created, // The output is written whole.
    cancelled, // Stopped on request: nothing was created or changed.
};

// Draws the run's pattern for a level; the platform-seeded draw unless a test gives another.
using PatternDraw = std::function<DamagePattern(int level)>;

// Hears how far a run has come: after each megabyte read, after each megabyte of the rewritten
// text saved, and every few milliseconds while the save waits out another program's hold on a file.
class DestroyProgress {
public:
    // `done` of `total`: the file's bytes read, then, counted on from the file's size, how far the
    // save has come through the text, scaled to the file's size. False stops the run.
    virtual bool report_progress(std::uint64_t done, std::uint64_t total) = 0;

protected:
    ~DestroyProgress() = default;
};

// Writes the "_destroyed.Group" copy of `chosen` at `level`. The chosen file is only read. An
// exception in a step ends the run with that step's outcome, or goes through: the rule is stated
// at run_step_catching_failures_and_release_build_faults (destroy_group_file.cpp).
[[nodiscard]] DestroyOutcome destroy_group_file(
    QString const& chosen, int level, PatternDraw const& draw = {}, DestroyProgress* progress = nullptr);

} // namespace shatterwick
