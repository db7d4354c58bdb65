#pragma once

// Inserts a Damaged section after the deletion marker line of every block that lacks one.
// Pure text transformation on UTF-8 with LF line ends: opens no file, shows nothing.

#include <span>
#include <string>
#include <string_view>

namespace shatterwick {

// Receives a rewritten text in order, piece by piece: unchanged runs of the argument and the
// inserted sections between them. A piece lives only for the call that hands it over, but for
// a repeated one.
class TextSink {
public:
    // Takes the next piece; false ends the rewriting early, which then reports the failure.
    virtual bool write(std::string_view piece) = 0;
    // Takes the next piece, one that may come again: until forget_repeated(), the same place and
    // length hold the same characters, so a sink may keep what it made of the piece by its place
    // alone. Taken as any piece unless the sink does more.
    virtual bool write_repeated(std::string_view piece) { return write(piece); }
    // The repeated pieces are gone: a place handed over before may hold other text from now on.
    virtual void forget_repeated() noexcept { }

protected:
    ~TextSink() = default;
};

// Hands `group_text`, with a Damaged section listing `damaged` (in order) added to each block
// whose marker pair is in place and that has no section directly below it, to `sink` in one
// forward pass. Each common width of section goes out as one repeated piece, forgotten when the
// call returns, however it returns. Positions and widths count code points, so an indentation of
// one "é" gives a filler of one space. False only if the sink refused a piece.
[[nodiscard]] bool rewrite_blocks(std::string_view group_text, std::span<const std::string> damaged, TextSink& sink);

// The same rewriting, returned as one string.
[[nodiscard]] std::string rewrite_blocks(std::string_view group_text, std::span<const std::string> damaged);

} // namespace shatterwick
