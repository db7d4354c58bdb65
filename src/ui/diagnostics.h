#pragma once

// Diagnostic lines on standard output: the tool's only log. Each line is flushed at once,
// so that a reader at the other end of a pipe sees it when it happens. On POSIX the line is in
// the user's codeset, as files are, with "?" for a character it lacks; on Windows it goes to a
// console as Unicode and to a file or pipe as UTF-8.

class QString;

namespace shatterwick {

void print_line(QString const& line);

} // namespace shatterwick
