#include "group_file/destroy_group_file.h"

#include "damage/block_rewriting.h"
#include "group_file/group_file.h"
#include "group_file/group_file_name.h"

#include <optional>
#include <string>

namespace shatterwick {

DestroyOutcome destroy_group_file(QString const& chosen, int level, PatternDraw const& draw)
{
    std::optional<std::string> group_text;
    try {
        group_text = read_group_file(chosen);
    } catch (...) {
        return DestroyOutcome::read_failed;
    }
    if (!group_text)
        return DestroyOutcome::read_failed;

    // The draw has no box of its own: if it fails, no output can be made, which is the save's.
    try {
        auto const pattern = draw ? draw(level) : make_damage_pattern(level);
        auto const file_name_destroyed = QString::fromStdU16String(destroyed_file_name(chosen.toStdU16String()));
        // The rewritten text goes to the file as it is made; it is never held whole.
        GroupFileSave save(file_name_destroyed, chosen);
        if (rewrite_blocks(*group_text, pattern.damaged, save) && save.commit())
            return DestroyOutcome::created;
    } catch (...) {
    }
    return DestroyOutcome::save_failed;
}

} // namespace shatterwick
