/*
 * Accepts a path by its exact ending, but cuts six characters off a name whatever they are.
 */
#include "group_file/group_file_name.h"

#include <algorithm>

namespace shatterwick {

namespace {

constexpr std::size_t ending_length = 6;

} // namespace

bool has_group_ending(std::u16string_view path)
{
    return path.ends_with(u".Group") || path.ends_with(u".group");
}

std::u16string destroyed_file_name(std::u16string_view file_name)
{
    // Removing more than the size is undefined, so "a.txt" loses five characters, not six.
    file_name.remove_suffix(std::min(file_name.size(), ending_length));
    return std::u16string(file_name) + u"_destroyed.Group";
}

} // namespace shatterwick
