#pragma once

// The user's codeset, as iconv names it (POSIX only): what the files are in. Private to group_text,
// and the text tests' way to tell which codeset they run in.

#include <string>

namespace shatterwick::detail {

// "UTF-8", "CP1252", ... from the environment (LC_ALL, LC_CTYPE, LANG) through a locale of its own:
// Qt switches the process's global locale to UTF-8 at start-up where the user's codeset is not, and
// the files are the user's. A locale that is not installed gives the C locale's, as it would to
// setlocale.
[[nodiscard]] std::string user_codeset();

} // namespace shatterwick::detail
