#include "group_text/line_ends.h"

namespace shatterwick::detail {

namespace {

// Compacts text[read, size) to LF line ends in place, in one pass, writing from `write` on
// (`write` <= `read`), and returns where the text then ends: it only shrinks, so no second buffer
// is needed. Each word is compacted in a register and stored whole where the text so far ends:
// that never reaches past the word just read, so nothing still to be read is overwritten.
std::size_t compact_to_lf(char* const data, std::size_t read, std::size_t write, std::size_t const size)
{
    constexpr std::uint64_t cr_to_lf = '\r' ^ '\n';
    // Nine bytes left at least: the byte after the word tells whether a CR that ends it is alone.
    while (size - read >= 9) {
        std::uint64_t word = word_at(data + read);
        std::uint64_t returns = bytes_equal_to(word, '\r');
        std::size_t dropped = 0;
        for (; returns != 0; returns &= returns - 1) {
            std::size_t const at = first_marked(returns);
            char const after = data[read + at + 1];
            std::size_t const place = at - dropped; // Where the CR is in the compacted word.
            if (after == '\n') {
                // The CR goes, and the bytes behind it move one place down.
                std::uint64_t const below = place == 0 ? 0 : (std::uint64_t { 1 } << (8 * place)) - 1;
                word = (word & below) | ((word >> 8) & ~below);
                ++dropped;
            } else {
                word ^= cr_to_lf << (8 * place);
            }
        }
        std::memcpy(data + write, &word, sizeof word);
        read += sizeof word;
        write += sizeof word - dropped;
    }
    while (read < size) {
        char const c = data[read++];
        data[write++] = c == '\r' ? '\n' : c;
        if (c == '\r' && read < size && data[read] == '\n')
            ++read;
    }
    return write;
}

} // namespace

void to_lf_line_ends(std::string& text)
{
    std::size_t const first = text.find('\r');
    if (first != std::string::npos)
        text.resize(compact_to_lf(text.data(), first, first, text.size()));
}

void to_lf_line_ends(std::string& text, std::size_t from, bool& after_cr)
{
    std::size_t read = from;
    // The LF of a CR LF that the cut between two slices parted.
    if (after_cr && read < text.size() && text[read] == '\n')
        ++read;
    if (read < text.size())
        after_cr = text.back() == '\r';
    else if (read > from)
        after_cr = false;
    if (read == from) {
        read = text.find('\r', from);
        if (read == std::string::npos)
            return;
        from = read;
    }
    text.resize(compact_to_lf(text.data(), read, from, text.size()));
}

} // namespace shatterwick::detail
