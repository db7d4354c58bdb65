#pragma once

// Tells whether two paths reach the same file once every symbolic link on the way is followed,
// by the file's identity rather than its name: one file can have many names.

#include <QString>

namespace shatterwick {

// True if both paths exist and are one file: the same device and inode on POSIX, the same
// volume and file index on Windows. A hard link is the same file too.
[[nodiscard]] bool is_same_file(QString const& first, QString const& second);

} // namespace shatterwick
