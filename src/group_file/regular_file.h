#pragma once

// Opens a chosen file for reading without ever waiting on it: a FIFO or a device at its name would
// hold the window for good, waiting for a writer that never comes. Only a regular file (a disk
// file on Windows) is opened. One back-end per platform.

class QFile;
class QString;

namespace shatterwick {

// Opens `file` on `path` for unbuffered reading; false, with `file` closed, where the name leads
// to no regular file or it cannot be opened.
[[nodiscard]] bool open_regular_file(QFile& file, QString const& path);

} // namespace shatterwick
