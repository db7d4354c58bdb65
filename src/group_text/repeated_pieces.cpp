/*
 * Finds pieces by address and length alone in a fixed array, where a rising counter stamps each
 * slot on use, so the lowest stamp marks the one to replace.
 */
#include "group_text/repeated_pieces.h"

#include <algorithm>

namespace shatterwick::detail {

bool RepeatedPieces::append_if_kept(std::string_view piece, std::string& bytes)
{
    // An empty view may have a null place, which would match an unused slot.
    if (piece.empty())
        return false;
    for (auto& known : kept) {
        if (known.place == piece.data() && known.size == piece.size()) {
            bytes.append(known.encoded);
            known.last_use = ++uses;
            return true;
        }
    }
    return false;
}

void RepeatedPieces::keep(std::string_view piece, std::string_view encoded)
{
    if (piece.size() > largest_kept)
        return;
    // Unused slots hold stamp 0, so they fill before any kept form is replaced.
    Kept& slot = *std::min_element(
        kept.begin(), kept.end(), [](Kept const& a, Kept const& b) { return a.last_use < b.last_use; });
    slot.place = piece.data();
    slot.size = piece.size();
    slot.encoded.assign(encoded);
    slot.last_use = ++uses;
}

void RepeatedPieces::forget() noexcept
{
    // The encoded strings stay, unmatched, until keep() overwrites them.
    for (auto& known : kept) {
        known.place = nullptr;
        known.size = 0;
        known.last_use = 0;
    }
}

} // namespace shatterwick::detail
