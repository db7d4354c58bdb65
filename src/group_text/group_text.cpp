#include "group_text/group_text.h"

#include "group_text/line_ends.h"
#include "group_text/system_text.h"
#include "group_text/utf8.h"

#include <utility>

namespace shatterwick {

namespace {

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
    while (taken < 3 && taken < piece.size() && is_continuation_byte(piece[taken]))
        ++taken;
    cut_off.append(piece.substr(0, taken));
    piece.remove_prefix(taken);
    if (detail::whole_utf8_prefix(cut_off) == cut_off.size())
        return CutOffCharacter::whole;
    return piece.empty() ? CutOffCharacter::waiting : CutOffCharacter::broken;
}

} // namespace

std::optional<std::string> decode_group_text(std::string file_bytes)
{
    if (detail::system_encoding_is_utf8()) {
        if (!is_valid_utf8(file_bytes))
            return std::nullopt;
        detail::to_lf_line_ends(file_bytes);
        return file_bytes;
    }
    GroupTextDecoder decoder;
    std::string text;
    if (!decoder.decode(file_bytes, text) || !decoder.finish(text))
        return std::nullopt;
    return text;
}

GroupTextDecoder::GroupTextDecoder()
    : in_place(detail::system_encoding_is_utf8())
    , system(in_place ? nullptr : detail::make_system_decoder())
    , failed(!in_place && !system)
{
}

GroupTextDecoder::~GroupTextDecoder() = default;

bool GroupTextDecoder::decode(std::string_view slice, std::string& text)
{
    std::size_t const start = text.size();
    if (!failed)
        failed = !(system ? system->decode(slice, text) : check_utf8(slice, text));
    if (failed)
        return false;
    // The slice's line ends while it is still in the cache.
    detail::to_lf_line_ends(text, start, after_cr);
    bytes_decoded += slice.size();
    text_decoded += text.size() - start;
    return true;
}

// UTF-8: checked as it comes, a character cut between slices checked once it is whole.
bool GroupTextDecoder::check_utf8(std::string_view slice, std::string& text)
{
    if (!cut_off.empty()) {
        switch (complete_cut_off(cut_off, slice)) {
        case CutOffCharacter::whole:
            if (!is_valid_utf8(cut_off))
                return false;
            text.append(cut_off);
            cut_off.clear();
            break;
        case CutOffCharacter::waiting:
            return true;
        case CutOffCharacter::broken:
            return false;
        }
    }
    std::size_t const whole = detail::whole_utf8_prefix(slice);
    cut_off.assign(slice.substr(whole));
    if (!is_valid_utf8(slice.substr(0, whole)))
        return false;
    text.append(slice.substr(0, whole));
    return true;
}

std::size_t GroupTextDecoder::text_room_for(std::uint64_t file_size) const
{
    if (in_place)
        return static_cast<std::size_t>(file_size);
    if (bytes_decoded == 0)
        return 0;
    double const per_byte = static_cast<double>(text_decoded) / static_cast<double>(bytes_decoded);
    return static_cast<std::size_t>(static_cast<double>(file_size) * per_byte * 1.02)
        + static_cast<std::size_t>(bytes_decoded);
}

bool GroupTextDecoder::finish(std::string& text)
{
    if (failed || !cut_off.empty())
        return false;
    std::size_t const start = text.size();
    failed = system && !system->finish(text);
    if (failed)
        return false;
    detail::to_lf_line_ends(text, start, after_cr);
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
    std::size_t const whole = detail::whole_utf8_prefix(piece);
    cut_off.append(piece.substr(whole));
    // An empty call would end a stateful encoding's shift state in the middle of the text.
    if (whole > 0)
        failed = !system->encode(piece.substr(0, whole), bytes);
    return !failed;
}

bool GroupTextEncoder::encode_repeated(std::string_view piece, std::string& bytes)
{
    // Only a piece of whole characters, with none cut off before it, has bytes of its own.
    if (failed || piece.empty() || !cut_off.empty() || detail::whole_utf8_prefix(piece) != piece.size())
        return encode(piece, bytes);
    failed = !system->encode_repeated(piece, bytes);
    return !failed;
}

void GroupTextEncoder::forget_repeated() noexcept
{
    if (system)
        system->forget_repeated();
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
