#pragma once

// Generated group texts for the benchmarks: a realistic file and the shapes that would make a
// careless scan slow. Each generator stops at the first whole line past `size` bytes.

#include <cstddef>
#include <string>

namespace shatterwick::bench {

// Blocks of 10 to 40 lines, top-level ones indented by 2 and nested ones by 4; one in four
// already has its Damaged section. With a `name`, every block also has a line Name = "<name>";
// (UTF-8), as files that name their parts in the user's language do.
std::string realistic_group_text(std::size_t size, std::string const& name = {});

// Small blocks of thirteen lines, each with the marker pair and a name "<name>_N", and a line
// "// <comment>" before every seventh block (UTF-8): the mix of a modder's file in their own
// language, where most lines are ASCII but few spans are long. By default the name has an accented
// letter ("pièce") and the comment é, €, ñ and ß, as a Western European file has.
std::string small_named_blocks(std::size_t size,
    std::string const& name = "pi\xC3\xA8"
                              "ce",
    std::string const& comment = "Gr\xC3\xB6\xC3\x9F"
                                 "e, caf\xC3\xA9, 5 \xE2\x82\xAC, ma\xC3\xB1"
                                 "ana, Stra\xC3\x9F"
                                 "e");

// Thousands of keywords with no marker line anywhere.
std::string keywords_without_markers(std::size_t size);

// Thousands of keywords and one deletion marker line at the very end, with no threshold marker.
std::string keywords_before_lone_deletion_marker(std::size_t size);

// One block whose marker pair comes after all of its other lines.
std::string one_huge_block(std::size_t size);

// One block whose deletion marker line is indented by `size` bytes of blanks, so that its
// section alone is (entries + 3) times that wide.
std::string hugely_indented_block(std::size_t size);

// Blocks whose threshold marker line is separated from the deletion marker line by many lines.
std::string markers_far_apart(std::size_t size);

} // namespace shatterwick::bench
