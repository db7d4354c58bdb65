#pragma once

// What a codeset lets pass without a call to iconv per character (POSIX only), asked of iconv once
// per codeset and direction: whether runs of ASCII may be copied, and in a single-byte codeset the
// tables of each byte's character and the way back. Where iconv still converts, it checks first
// for what iconv would drop. Private to group_text.

#include "group_text/single_byte_table.h"

#include <optional>
#include <string>
#include <string_view>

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

    // True in a single-byte codeset: its tables convert the characters past ASCII in whichever
    // direction ASCII passes.
    [[nodiscard]] bool has_single_byte_tables() const { return tables.has_value(); }
    [[nodiscard]] SingleByteTable const& single_byte_tables() const { return *tables; }

    // False if `characters` hold a Unicode tag character (U+E0000 to U+E007F) that the codeset
    // lacks. glibc's iconv skips such a character instead of failing, which would drop it from a
    // file without a word, so each one is tried alone.
    [[nodiscard]] bool has_every_tag_of(std::string_view characters) const;

private:
    [[nodiscard]] bool has_form(std::string_view character) const;

    std::string codeset;
    bool decoding_passes { false };
    bool encoding_passes { false };
    std::optional<SingleByteTable> tables;
};

// The forms of a codeset, asked once: a read and a save each convert, and the user's codeset can
// only change with the environment between runs.
CodesetForms const& forms_of(std::string const& codeset);

} // namespace shatterwick::detail
