/*
 * Remembers encoded pieces in eight slots and overwrites the one used longest ago. Looking up
 * comes first: keep does not search the slots, so calling it for a piece already there could store
 * it twice.
 */
#include "group_text/recent_pieces.h"

#include "group_text/word_scan.h"

#include <algorithm>

namespace shatterwick::detail {

bool RecentPieces::append_if_known(std::string_view piece, std::string& bytes)
{
    if (!worth_keeping(piece))
        return false;
    for (auto& known : kept) {
        if (known.text == piece) {
            bytes.append(known.encoded);
            known.last_use = ++uses;
            return true;
        }
    }
    return false;
}

void RecentPieces::keep(std::string_view piece, std::string_view encoded)
{
    if (!worth_keeping(piece))
        return;
    Sighting const sighting = sighting_of(piece);
    // A first sighting is only noted, in a ring of 16 that overwrites its oldest entry; a later
    // match stores the piece.
    if (std::find(sightings.begin(), sightings.end(), sighting) == sightings.end()) {
        sightings[next_sighting] = sighting;
        next_sighting = (next_sighting + 1) % sightings.size();
        return;
    }
    // The slot used longest ago makes room.
    Known& slot = *std::min_element(
        kept.begin(), kept.end(), [](Known const& a, Known const& b) { return a.last_use < b.last_use; });
    slot.text.assign(piece);
    slot.encoded.assign(encoded);
    slot.last_use = ++uses;
}

RecentPieces::Sighting RecentPieces::sighting_of(std::string_view piece)
{
    // Both eight-byte reads rely on the 64-byte minimum that keep has checked.
    return { piece.size(), word_at(piece.data()), word_at(piece.data() + piece.size() - 8) };
}

} // namespace shatterwick::detail
