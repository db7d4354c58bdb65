#pragma once

// What the two platform back-ends of group_text (POSIX and Windows, one file each, picked by
// the build) provide. Private to group_file.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace shatterwick::detail {

// The file's bytes in the system encoding as UTF-8, line ends untouched; nullopt if any byte
// sequence is not valid. Where the system encoding is UTF-8 the buffer itself comes back.
std::optional<std::string> decode_system_bytes(std::string bytes);

// Encodes whole characters of group text into the system encoding with the platform's line ends,
// keeping a stateful encoding's state from call to call. Where characters are cut between pieces
// is GroupTextEncoder's business: an encoder only ever sees whole ones.
class SystemEncoder {
public:
    virtual ~SystemEncoder() = default;
    // Appends the encoded text to `bytes`; false if a character has no exact form there.
    virtual bool encode(std::string_view whole_characters, std::string& bytes) = 0;
    // Appends what returns a stateful encoding to its initial state.
    virtual bool finish(std::string& bytes) = 0;
};

// The encoder of the system encoding, or nullptr if the platform cannot convert to it.
std::unique_ptr<SystemEncoder> make_system_encoder();

} // namespace shatterwick::detail
