#pragma once

// Inserts a Damaged section after the deletion marker line of every block that lacks one.
// Pure text transformation on UTF-8 with LF line ends: opens no file, shows nothing.

#include <span>
#include <string>
#include <string_view>

namespace shatterwick {

// Returns `group_text` with a Damaged section listing `damaged` (in order) added to each block
// whose marker pair is in place and that has no section directly below it. Positions and widths
// count code points, so an indentation of one "é" gives a filler of one space.
std::string rewrite_blocks(std::string_view group_text, std::span<const std::string> damaged);

} // namespace shatterwick
