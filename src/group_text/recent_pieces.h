#pragma once

// A small cache of long pieces of group text with their encoded forms. The rewriting hands over the
// same Damaged section for every block of one indentation, over and over, and a file's blocks come
// in a few indentations: a piece equal to a kept one is copied, not converted again. The rewriting
// builds each section's text once; this keeps its bytes, whose conversion is what comes again.
// Private to group_text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace shatterwick::detail {

class RecentPieces {
public:
    // Appends the kept encoded form of `piece` to `bytes`; false, with `bytes` as it was, if the
    // piece is not kept.
    [[nodiscard]] bool append_if_known(std::string_view piece, std::string& bytes);

    // Keeps `piece` with its encoded form if it has been seen once before. The text between the
    // sections never comes twice, and keeping each of those pieces would push the sections out.
    void keep(std::string_view piece, std::string_view encoded);

private:
    static bool worth_keeping(std::string_view piece) { return piece.size() >= 64 && piece.size() <= 65536; }

    // Enough of a piece to tell that it may have come before: its length and its two ends. A match
    // of the text itself is still checked byte for byte.
    struct Sighting {
        std::size_t size { 0 };
        std::uint64_t head { 0 };
        std::uint64_t tail { 0 };
        bool operator==(Sighting const&) const = default;
    };
    static Sighting sighting_of(std::string_view piece);

    struct Known {
        std::string text;
        std::string encoded;
        std::uint64_t last_use { 0 };
    };
    std::array<Known, 8> kept;
    std::uint64_t uses { 0 };
    std::array<Sighting, 16> sightings;
    std::size_t next_sighting { 0 };
};

} // namespace shatterwick::detail
