#pragma once

// Converts between the bytes of a group file and group text: UTF-8 with LF line ends.
// The file side is in the system's default text encoding with the platform's line ends: on Windows
// the active ANSI code page and CR LF; on POSIX the locale's codeset and LF, where the C/POSIX
// locale counts as UTF-8 (a tool started with no locale would otherwise refuse every non-ASCII
// file). Pure functions: no Qt, no files.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace shatterwick {

namespace detail {
class SystemEncoder;
}

// Decodes strictly: nullopt if any byte sequence is not valid in the system encoding.
// CR LF, a lone CR and LF each become one LF; a byte-order mark and NUL stay ordinary text.
// Where the system encoding is UTF-8 the bytes are checked and their line ends normalised in
// their own buffer, which becomes the text: no second copy of a file is made.
[[nodiscard]] std::optional<std::string> decode_group_text(std::string file_bytes);

// Encodes group text piece by piece, as a rewriting hands it over: every LF becomes the
// platform's line end, every character the system encoding's bytes. A piece may end inside a
// character; the rest of it is expected in the next piece.
class GroupTextEncoder {
public:
    GroupTextEncoder();
    ~GroupTextEncoder();
    GroupTextEncoder(GroupTextEncoder const&) = delete;
    GroupTextEncoder& operator=(GroupTextEncoder const&) = delete;

    // Appends the encoded piece to `bytes`; false if a character cannot be encoded, after which
    // the encoder refuses everything.
    [[nodiscard]] bool encode(std::string_view piece, std::string& bytes);
    // Appends what ends the text (a stateful encoding's return to its initial state); false if
    // the text ended inside a character or an earlier piece failed.
    [[nodiscard]] bool finish(std::string& bytes);

private:
    std::unique_ptr<detail::SystemEncoder> system; // Per platform: the code page or the converter.
    std::string cut_off; // The start of a character whose rest comes with the next piece.
    bool failed { false };
};

// The whole text at once; nullopt if a character cannot be encoded.
[[nodiscard]] std::optional<std::string> encode_group_text(std::string_view group_text);

// Strict UTF-8: no overlong forms, surrogates, code points above U+10FFFF or cut-off sequences.
[[nodiscard]] bool is_valid_utf8(std::string_view bytes);

} // namespace shatterwick
