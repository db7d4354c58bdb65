#pragma once

// Converts between the bytes of a group file and group text: UTF-8 with LF line ends.
// The file side is in the system's default text encoding with the platform's line ends: on Windows
// the active ANSI code page and CR LF; on POSIX the locale's codeset and LF, where the C/POSIX
// locale counts as UTF-8 (a tool started with no locale would otherwise refuse every non-ASCII
// file). Pure functions: no Qt, no files.

#include "group_text/utf8.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace shatterwick {

namespace detail {
class SystemDecoder;
class SystemEncoder;
} // namespace detail

// Decodes strictly: nullopt if any byte sequence is not valid in the system encoding.
// CR LF, a lone CR and LF each become one LF; a byte-order mark and NUL stay ordinary text.
// Where the system encoding is UTF-8 the bytes are checked and their line ends normalised in
// their own buffer, which becomes the text: no second copy of a file is made.
[[nodiscard]] std::optional<std::string> decode_group_text(std::string file_bytes);

// Decodes a file slice by slice as it is read, so that the whole file's bytes are never held
// beside the whole text. A slice may end inside a character, or between the CR and the LF of a
// line end; its rest is expected in the next.
class GroupTextDecoder {
public:
    GroupTextDecoder();
    ~GroupTextDecoder();

    // Appends the decoded slice to `text`, with CR LF, a lone CR and LF each as one LF; false if a
    // byte sequence is not valid, after which the decoder refuses everything.
    [[nodiscard]] bool decode(std::string_view slice, std::string& text);
    // The room to reserve for the text of a file of `file_size` bytes, so that it is allocated once:
    // where the system encoding is UTF-8 the file's size (the text is its bytes but for line ends,
    // which only shrink it); elsewhere foreseen from the slices decoded so far, with a slice's worth
    // to spare, for a file whose characters are alike throughout; 0 before the first slice.
    [[nodiscard]] std::size_t text_room_for(std::uint64_t file_size) const;
    // Ends the text, appending to `text` what the decoder still holds (a character that the
    // encoding keeps to see whether a mark follows that joins it); false if the text ended inside a
    // character or a slice failed.
    [[nodiscard]] bool finish(std::string& text);

private:
    bool check_utf8(std::string_view slice, std::string& text);

    bool in_place; // The system encoding is UTF-8: the bytes are checked, and are the text.
    std::unique_ptr<detail::SystemDecoder> system; // Null where the system encoding is UTF-8.
    std::string cut_off; // UTF-8 systems: the start of a character whose rest comes next.
    bool after_cr { false }; // The last slice ended in a CR, whose LF may open the next.
    bool failed { false };
    std::uint64_t bytes_decoded { 0 }; // The slices so far, and the text they gave.
    std::uint64_t text_decoded { 0 };
};

// Encodes group text piece by piece, as a rewriting hands it over: every LF becomes the
// platform's line end, every character the system encoding's bytes. A piece may end inside a
// character; the rest of it is expected in the next piece.
class GroupTextEncoder {
public:
    GroupTextEncoder();
    ~GroupTextEncoder();

    // Appends the encoded piece to `bytes`; false if a character cannot be encoded, after which
    // the encoder refuses everything.
    [[nodiscard]] bool encode(std::string_view piece, std::string& bytes);
    // The same for a piece that may come again: until forget_repeated(), the same place and length
    // hold the same characters (TextSink::write_repeated), so the encoder may keep its bytes by the
    // piece's place and copy them when it comes again, without looking at its text.
    [[nodiscard]] bool encode_repeated(std::string_view piece, std::string& bytes);
    // The places of repeated pieces may hold other text from now on.
    void forget_repeated() noexcept;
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

} // namespace shatterwick
