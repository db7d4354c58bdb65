#pragma once

// What a codeset lets pass without a call to iconv per character (POSIX only), asked of iconv once
// per codeset and direction: whether runs of ASCII may be copied, and in a single-byte codeset the
// tables of each byte's character and the way back. Where iconv still converts, it checks first
// for what iconv would drop. Private to group_text.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shatterwick::detail {

class CodesetForms {
public:
    explicit CodesetForms(std::string const& codeset_name);

    // True where runs of ASCII may be copied past iconv: every ASCII character is its own byte, and
    // iconv never holds a character back until it sees what follows it (a letter that a mark after
    // it would join, or a shift state to end), which a copied run would put behind it. Each
    // direction is asked on its own: a codeset may join letters and marks when decoding only.
    [[nodiscard]] bool decoding_passes_ascii() const { return decoding_passes; }
    [[nodiscard]] bool encoding_passes_ascii() const { return encoding_passes; }

    // True where the bytes past ASCII decode through the table: a single-byte codeset whose ASCII
    // passes through.
    [[nodiscard]] bool decodes_by_table() const { return decoding_passes && single_byte; }

    // Appends the text of bytes past ASCII; false at a byte that is no character.
    [[nodiscard]] bool decode(std::string_view bytes, std::string& text) const;

    // Appends the bytes of the whole UTF-8 characters past ASCII that open `characters`, as far as
    // the table knows them (a single-byte codeset's, where ASCII passes through on encoding), and
    // returns how much of `characters` it took: iconv encodes the rest, or fails it.
    [[nodiscard]] std::size_t encode(std::string_view characters, std::string& bytes) const;

    // False if `characters` hold a Unicode tag character (U+E0000 to U+E007F) that the codeset
    // lacks. glibc's iconv skips such a character instead of failing, which would drop it from a
    // file without a word, so each one is tried alone.
    [[nodiscard]] bool has_every_tag_of(std::string_view characters) const;

private:
    [[nodiscard]] bool has_form(std::string_view character) const;

    std::string codeset;
    bool decoding_passes { false };
    bool encoding_passes { false };
    bool single_byte { false };
    std::array<std::string, 128> utf8_of_byte; // Empty where the byte is no character.
    std::vector<std::pair<char32_t, char>> byte_of_code_point; // Sorted by code point.
};

// The forms of a codeset, asked once: a read and a save each convert, and the user's codeset can
// only change with the environment between runs.
CodesetForms const& forms_of(std::string const& codeset);

} // namespace shatterwick::detail
