#include "group_file/group_text.h"

#include "group_file/group_text_backend.h"
#include "group_file/word_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace shatterwick {

namespace {

bool in_range(unsigned char c, unsigned char low, unsigned char high)
{
    return c >= low && c <= high;
}

// Compacts in place, in one pass: the text only shrinks, so no second buffer is needed. Eight
// bytes at a time, each word compacted in a register and stored whole where the text so far
// ends: that never reaches past the word just read, so nothing still to be read is overwritten.
// The input moves on a word at a time whatever the word holds, so that no word waits for the
// one before it.
void to_lf_line_ends(std::string& text)
{
    std::size_t read = text.find('\r');
    if (read == std::string::npos)
        return;
    std::size_t write = read;
    char* const data = text.data();
    std::size_t const size = text.size();
    constexpr std::uint64_t cr_to_lf = '\r' ^ '\n';
    // Nine bytes left at least: the byte after the word tells whether a CR that ends it is alone.
    while (size - read >= 9) {
        std::uint64_t word = detail::word_at(data + read);
        std::uint64_t returns = detail::bytes_equal_to(word, '\r');
        std::size_t dropped = 0;
        for (; returns != 0; returns &= returns - 1) {
            std::size_t const at = detail::first_marked(returns);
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
    text.resize(write);
}

// The length of the longest prefix of `text` that does not end inside a UTF-8 character.
std::size_t whole_utf8_prefix(std::string_view text)
{
    // A character is at most four bytes, so only the last three can start a cut-off one.
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, text.size()); ++back) {
        auto const byte = static_cast<unsigned char>(text[text.size() - back]);
        if (byte < 0x80)
            return text.size();
        if (byte >= 0xC0) {
            std::size_t const length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
            return length > back ? text.size() - back : text.size();
        }
    }
    return text.size();
}

enum class CutOffCharacter {
    whole, // Complete now; it is to be encoded before the rest of the piece.
    waiting, // The piece ended before the character did; the next piece may complete it.
    broken, // The piece went on with something other than the character's remaining bytes.
};

// Completes a character that an earlier piece cut off with the continuation bytes that open
// `piece`, and takes them from the piece.
CutOffCharacter complete_cut_off(std::string& cut_off, std::string_view& piece)
{
    std::size_t taken = 0;
    while (taken < 3 && taken < piece.size() && detail::is_continuation_byte(piece[taken]))
        ++taken;
    cut_off.append(piece.substr(0, taken));
    piece.remove_prefix(taken);
    if (whole_utf8_prefix(cut_off) == cut_off.size())
        return CutOffCharacter::whole;
    return piece.empty() ? CutOffCharacter::waiting : CutOffCharacter::broken;
}

} // namespace

bool is_valid_utf8(std::string_view bytes)
{
    auto const* const start = reinterpret_cast<unsigned char const*>(bytes.data());
    auto const* p = start;
    auto const* const end = p + bytes.size();
    while (p < end) {
        p = start + detail::ascii_run_end(bytes, static_cast<std::size_t>(p - start));
        if (p == end)
            break;
        unsigned char const lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        // Second-byte ranges exclude overlong forms, surrogates and code points above U+10FFFF.
        std::ptrdiff_t length;
        unsigned char low = 0x80, high = 0xBF;
        if (in_range(lead, 0xC2, 0xDF)) {
            length = 2;
        } else if (in_range(lead, 0xE0, 0xEF)) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (in_range(lead, 0xF0, 0xF4)) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (end - p < length || !in_range(p[1], low, high))
            return false;
        for (std::ptrdiff_t i = 2; i < length; ++i)
            if (!in_range(p[i], 0x80, 0xBF))
                return false;
        p += length;
    }
    return true;
}

bool decodes_in_place()
{
    return detail::system_encoding_is_utf8();
}

std::optional<std::string> decode_group_text(std::string file_bytes)
{
    if (decodes_in_place()) {
        if (!is_valid_utf8(file_bytes))
            return std::nullopt;
        to_lf_line_ends(file_bytes);
        return file_bytes;
    }
    GroupTextDecoder decoder;
    std::string text;
    if (!decoder.decode(file_bytes, text) || !decoder.finish(text))
        return std::nullopt;
    return text;
}

GroupTextDecoder::GroupTextDecoder()
    : system(decodes_in_place() ? nullptr : detail::make_system_decoder())
    , failed(!decodes_in_place() && !system)
{
}

GroupTextDecoder::~GroupTextDecoder() = default;

bool GroupTextDecoder::decode(std::string_view slice, std::string& text)
{
    if (failed)
        return false;
    if (system) {
        failed = !system->decode(slice, text);
        return !failed;
    }
    // UTF-8: checked as it comes, a character cut between slices checked once it is whole.
    if (!cut_off.empty()) {
        switch (complete_cut_off(cut_off, slice)) {
        case CutOffCharacter::whole:
            failed = !is_valid_utf8(cut_off);
            text.append(cut_off);
            cut_off.clear();
            break;
        case CutOffCharacter::waiting:
            return true;
        case CutOffCharacter::broken:
            failed = true;
            break;
        }
        if (failed)
            return false;
    }
    std::size_t const whole = whole_utf8_prefix(slice);
    cut_off.assign(slice.substr(whole));
    failed = !is_valid_utf8(slice.substr(0, whole));
    text.append(slice.substr(0, whole));
    return !failed;
}

bool GroupTextDecoder::finish(std::string& text)
{
    if (failed || !cut_off.empty() || (system && !system->finish()))
        return false;
    to_lf_line_ends(text);
    return true;
}

GroupTextEncoder::GroupTextEncoder()
    : system(detail::make_system_encoder())
    , failed(!system)
{
}

GroupTextEncoder::~GroupTextEncoder() = default;

bool GroupTextEncoder::encode(std::string_view piece, std::string& bytes)
{
    if (failed)
        return false;
    // A stateful encoding keeps its state from piece to piece, but a character cut between two
    // pieces waits here until it is whole.
    if (!cut_off.empty()) {
        switch (complete_cut_off(cut_off, piece)) {
        case CutOffCharacter::whole:
            failed = !system->encode(cut_off, bytes);
            cut_off.clear();
            if (failed)
                return false;
            break;
        case CutOffCharacter::waiting:
            return true;
        case CutOffCharacter::broken:
            failed = true;
            return false;
        }
    }
    std::size_t const whole = whole_utf8_prefix(piece);
    cut_off.append(piece.substr(whole));
    // An empty call would end a stateful encoding's shift state in the middle of the text.
    if (whole > 0)
        failed = !system->encode(piece.substr(0, whole), bytes);
    return !failed;
}

bool GroupTextEncoder::finish(std::string& bytes)
{
    return !failed && cut_off.empty() && system->finish(bytes);
}

std::optional<std::string> encode_group_text(std::string_view group_text)
{
    GroupTextEncoder encoder;
    std::string bytes;
    if (!encoder.encode(group_text, bytes) || !encoder.finish(bytes))
        return std::nullopt;
    return bytes;
}

} // namespace shatterwick
