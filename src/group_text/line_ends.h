#pragma once

// Line ends between group text (LF only) and a file: CR LF, a lone CR and LF into LF on the way in;
// LF into CR LF on the way out, where the platform wants it. Both loops go eight bytes at a time,
// moving on a whole word every step whatever it holds, so that no word waits for the one before.
// Private to group_text.

#include "group_text/string_room.h"
#include "group_text/word_scan.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace shatterwick::detail {

// Turns CR LF, a lone CR and LF into LF throughout `text`, in place.
void to_lf_line_ends(std::string& text);

// The same for text[from, end), where the text before `from` has been turned already: text that
// comes a slice at a time. `after_cr` tells whether the last slice ended in a CR, so that an LF
// opening this one is the rest of that line end; it is set for the next slice.
void to_lf_line_ends(std::string& text, std::size_t from, bool& after_cr);

// Appends `text` with every LF as CR LF, in room made once for all of it, eight bytes at a time.
// Where `other` is given, a word that holds a byte of 0x80 or more goes byte by byte up to that
// byte and `other` writes the character there: at most as many bytes as it reads, moving both
// places on, or false if the character has no form, which ends the call with `bytes` as it was.
template <typename Other> bool append_with_crlf(std::string_view text, std::string& bytes, Other other)
{
    constexpr bool stops_at_others = !std::is_same_v<Other, std::nullptr_t>;
    bool written = true;
    append_in_room(bytes, text.size() + count_byte(text, '\n'), [&](char* const room) -> std::size_t {
        char* out = room;
        char const* in = text.data();
        char const* const end = in + text.size();
        auto const one = [&] {
            if (*in == '\n') {
                out[0] = '\r';
                out[1] = '\n';
                out += 2;
                ++in;
                return true;
            }
            if constexpr (stops_at_others) {
                if (static_cast<unsigned char>(*in) >= 0x80)
                    return other(in, end, out);
            }
            *out++ = *in++;
            return true;
        };
        // The room left is at least the input left and a CR for each of its LFs. A word goes out
        // whole, and each LF in it moves the rest of it one byte on behind a CR: with sixteen bytes
        // of input left, even a word of eight LFs has room.
        while (written && end - in >= 16) {
            std::uint64_t const word = word_at(in);
            if constexpr (stops_at_others) {
                if (std::uint64_t const others = word & 0x8080808080808080u) {
                    // Up to the first LF or other byte the word is plain ASCII.
                    std::size_t const before = first_marked(others | bytes_equal_to(word, '\n'));
                    std::memcpy(out, &word, sizeof word);
                    in += before;
                    out += before;
                    written = one();
                    continue;
                }
            }
            in += sizeof word;
            std::memcpy(out, &word, sizeof word);
            std::size_t moved = 0;
            for (std::uint64_t feeds = bytes_equal_to(word, '\n'); feeds != 0; feeds &= feeds - 1) {
                std::size_t const at = first_marked(feeds);
                std::uint64_t const rest = word >> (8 * at);
                out[at + moved] = '\r';
                std::memcpy(out + at + moved + 1, &rest, sizeof rest);
                ++moved;
            }
            out += sizeof word + moved;
        }
        while (written && in < end)
            written = one();
        return written ? static_cast<std::size_t>(out - room) : 0;
    });
    return written;
}

// Appends `text` with every LF as CR LF.
inline void append_with_crlf(std::string_view text, std::string& bytes)
{
    (void)append_with_crlf(text, bytes, nullptr);
}

} // namespace shatterwick::detail
