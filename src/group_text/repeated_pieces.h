#pragma once

// The encoded forms of the pieces that a rewriting hands over again and again: the same Damaged
// section for every block of one indentation, in the few indentations that a file's blocks have.
// Each is kept by its place and length, which hold the same characters until they are forgotten
// (GroupTextEncoder::encode_repeated), so a piece that comes again is copied, not compared or
// converted again. Only for a stateless encoding, where a piece's bytes never depend on what came
// before it. Private to group_text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace shatterwick::detail {

class RepeatedPieces {
public:
    // Appends the kept encoded form of `piece` to `bytes`; false, with `bytes` as it was, if the
    // piece is not kept.
    [[nodiscard]] bool append_if_kept(std::string_view piece, std::string& bytes);
    // Keeps `encoded` as the form of `piece`, in place of the one used longest ago.
    void keep(std::string_view piece, std::string_view encoded);
    void forget() noexcept;

private:
    // Larger pieces are encoded each time, so that what is kept stays small.
    static constexpr std::size_t largest_kept = std::size_t { 1 } << 20;

    struct Kept {
        char const* place { nullptr };
        std::size_t size { 0 };
        std::string encoded;
        std::uint64_t last_use { 0 };
    };
    std::array<Kept, 16> kept;
    std::uint64_t uses { 0 };
};

} // namespace shatterwick::detail
