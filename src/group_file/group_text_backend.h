#pragma once

// What the two platform back-ends of group_text (POSIX and Windows, one file each, picked by
// the build) provide, and the UTF-8 helpers they share. Private to group_file.

#include <optional>
#include <string>
#include <string_view>

namespace shatterwick::detail {

// The file's bytes in the system encoding as UTF-8, line ends untouched; nullopt if any byte
// sequence is not valid. Where the system encoding is UTF-8 the buffer itself comes back.
std::optional<std::string> decode_system_bytes(std::string bytes);

// The length of the longest prefix of `text` that does not end inside a UTF-8 character.
std::size_t whole_utf8_prefix(std::string_view text);

enum class CutOffCharacter {
    whole, // Complete now; it is to be encoded before the rest of the piece.
    waiting, // The piece ended before the character did; the next piece may complete it.
    broken, // The piece went on with something other than the character's remaining bytes.
};

// Completes a character that an earlier piece cut off with the continuation bytes that open
// `piece`, and takes them from the piece.
CutOffCharacter complete_cut_off(std::string& cut_off, std::string_view& piece);

} // namespace shatterwick::detail
