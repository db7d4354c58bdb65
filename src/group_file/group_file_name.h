#pragma once

// The naming rules of group files: which chosen paths are accepted, and what the output written
// beside the chosen file is called. Pure functions on UTF-16 paths, as the toolkit holds them.

#include <string>
#include <string_view>

namespace shatterwick {

// True only for the exact endings ".Group" and ".group".
bool has_group_ending(std::u16string_view path);

// `file_name` without its last six characters, then "_destroyed.Group": the output lies in the
// chosen file's folder and its name always differs from the chosen file's.
std::u16string destroyed_file_name(std::u16string_view file_name);

} // namespace shatterwick
