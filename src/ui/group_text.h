#pragma once

// Converts between the bytes of a group file and group text: UTF-8 with LF line ends.
// The file side is in the system's default text encoding (the locale's codeset on POSIX, the
// active ANSI code page on Windows) with the platform's line ends. Pure functions: no Qt, no files.

#include <optional>
#include <string>
#include <string_view>

namespace shatterwick {

// Decodes strictly: nullopt if any byte sequence is not valid in the system encoding.
// CR LF, a lone CR and LF each become one LF; a byte-order mark and NUL stay ordinary text.
std::optional<std::string> decode_group_text(std::string_view file_bytes);

// Writes every LF as the platform's line end (CR LF on Windows) in the system encoding.
// Every character must be one that encoding holds, as those of any decoded text do; the
// unreachable others come out as '?'.
std::string encode_group_text(std::string_view group_text);

// Strict UTF-8: no overlong forms, surrogates, code points above U+10FFFF or cut-off sequences.
bool is_valid_utf8(std::string_view bytes);

} // namespace shatterwick
