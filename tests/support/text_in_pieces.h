#pragma once

// Group text's streamed conversions fed piece by piece, as a file is read a slice at a time or a
// rewriting hands its text over, for the tests and the fuzz targets that hold them against the
// whole text. Header-only, no Qt.

#include "group_text/group_text.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shatterwick::testing_support {

inline bool take(GroupTextDecoder& decoder, std::string_view slice, std::string& text)
{
    return decoder.decode(slice, text);
}

inline bool take(GroupTextEncoder& encoder, std::string_view piece, std::string& bytes)
{
    return encoder.encode(piece, bytes);
}

// What a new `Conversion` (GroupTextDecoder or GroupTextEncoder) makes of the pieces, handed over
// one after the other, and then of the end; nullopt where it refuses any of them.
template <typename Conversion> std::optional<std::string> in_pieces(std::vector<std::string_view> const& pieces)
{
    Conversion conversion;
    std::string out;
    for (std::string_view const piece : pieces)
        if (!take(conversion, piece, out))
            return std::nullopt;
    if (!conversion.finish(out))
        return std::nullopt;
    return out;
}

// `text` cut in two at `cut`.
inline std::vector<std::string_view> cut_at(std::string_view text, std::size_t cut)
{
    return { text.substr(0, cut), text.substr(cut) };
}

// `text` in pieces of `length` bytes, the last one the rest.
inline std::vector<std::string_view> pieces_of(std::string_view text, std::size_t length)
{
    std::vector<std::string_view> pieces;
    for (std::size_t at = 0; at < text.size(); at += length)
        pieces.push_back(text.substr(at, length));
    return pieces;
}

} // namespace shatterwick::testing_support
