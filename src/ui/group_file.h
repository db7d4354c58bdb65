#pragma once

// Reads a chosen group file whole into group text and saves group text whole as a file.
// Uses Qt Core's file classes, so paths with any characters work on every platform; shows
// nothing and only says whether a step worked.

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace shatterwick {

// The file's text, or nullopt if it cannot be opened, read or decoded. Never opens for writing.
std::optional<std::string> read_group_file(QString const& path);

// Saves atomically: either the whole new file is in place or an earlier file at `path` is as it
// was, with nothing half-written left behind. An existing file that may not be written fails.
bool write_group_file(QString const& path, std::string_view group_text);

} // namespace shatterwick
