#include "group_text/codeset_forms.h"

#include "group_text/iconv_conversion.h"
#include "group_text/utf8.h"

#include <array>
#include <cerrno>
#include <iconv.h>
#include <map>
#include <mutex>
#include <utility>

namespace shatterwick::detail {

namespace {

// One converter that is asked about one text at a time, from the initial state each time: whether
// it takes the whole text, what it writes for it, and whether any of that waited for the end of
// the text (an iconv call with no input) instead of coming with the text itself.
class Trial {
public:
    Trial(char const* to, char const* from)
        : converter(to, from)
    {
    }

    [[nodiscard]] bool is_open() const { return converter.is_open(); }

    Converted run(std::string_view in)
    {
        if (!at_initial_state)
            iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
        char* in_pos = const_cast<char*>(in.data());
        std::size_t in_left = in.size();
        char* out_pos = room.data();
        std::size_t out_left = room.size();
        bool const converted
            = iconv(converter.get(), &in_pos, &in_left, &out_pos, &out_left) != static_cast<std::size_t>(-1);
        int const error = errno;
        char const* const before_end = out_pos;
        at_initial_state = converted
            && iconv(converter.get(), nullptr, nullptr, &out_pos, &out_left) != static_cast<std::size_t>(-1);
        if (converted && !at_initial_state)
            return Converted::failed;
        length = static_cast<std::size_t>(out_pos - room.data());
        held_back = out_pos != before_end;
        if (!converted)
            return error == EINVAL ? Converted::cut_off : Converted::failed;
        return Converted::all;
    }

    // What the last text that converted whole became, the end of the text included.
    [[nodiscard]] std::string_view written() const { return { room.data(), length }; }
    [[nodiscard]] bool held() const { return held_back; }

private:
    Converter converter;
    std::array<char, 64> room {};
    std::size_t length { 0 };
    bool held_back { false };
    bool at_initial_state { true }; // Where the last text ended whole.
};

// Where the sequences of the next length would take more tries than this, the longer ones come
// from the encoder instead: GB18030 has a million characters of four bytes, among forty million
// sequences to try a byte at a time.
constexpr std::size_t most_tries = std::size_t { 1 } << 20;

// Calls `visit` with the bytes of every character of the codeset, after `decoder` has run on them
// and `encoder` on what they decode to (the second argument says whether that encoded): every byte
// sequence that decodes, tried a byte at a time, one length after the other; past that many tries,
// the form of every Unicode character that encodes to a longer one.
template <typename Visit> void for_each_character(Trial& decoder, Trial& encoder, Visit visit)
{
    auto const visit_decoded = [&](std::string_view bytes) {
        bool const encoded = !decoder.written().empty() && encoder.run(decoder.written()) == Converted::all;
        visit(bytes, encoded);
    };
    // The starts of characters not yet whole, `length` bytes each, one after the other.
    std::string waiting;
    std::size_t count = 1;
    std::size_t length = 0;
    for (; count > 0 && count * 256 <= most_tries; ++length) {
        std::string longer;
        std::size_t longer_count = 0;
        std::string sequence(length + 1, '\0');
        for (std::size_t start = 0; start < count; ++start) {
            waiting.copy(sequence.data(), length, start * length);
            for (int byte = 0; byte < 256; ++byte) {
                sequence.back() = static_cast<char>(byte);
                Converted const result = decoder.run(sequence);
                if (result == Converted::all) {
                    visit_decoded(sequence);
                } else if (result == Converted::cut_off) {
                    longer += sequence;
                    ++longer_count;
                }
            }
        }
        waiting = std::move(longer);
        count = longer_count;
    }
    if (count == 0)
        return;
    waiting = {};
    for (char32_t code_point = 0x80; code_point < 0x110000; ++code_point) {
        if (code_point == 0xD800)
            code_point = 0xE000;
        std::string character;
        append_utf8(code_point, character);
        if (encoder.run(character) != Converted::all || encoder.written().size() <= length)
            continue;
        std::string const form(encoder.written());
        if (decoder.run(form) != Converted::all)
            continue;
        if (decoder.written() == character)
            visit(form, true); // The encoder has run on that character already.
        else
            visit_decoded(form);
    }
}

} // namespace

CodesetForms::CodesetForms(std::string const& codeset_name)
    : codeset(codeset_name)
{
    Trial decoder("UTF-8", codeset.c_str());
    Trial encoder(codeset.c_str(), "UTF-8");
    if (!decoder.is_open() || !encoder.is_open())
        return;
    int ascii_decoding_alike = 0;
    int ascii_encoding_alike = 0;
    bool decoding_holds = false;
    bool encoding_holds = false;
    bool longer_than_a_byte = false;
    bool forms_fit = true;
    SingleByteTable table;
    // A sequence that decodes to nothing counts as held back: it shifts the state the next bytes
    // are read in. The tables keep iconv's own answer each way, not only the bytes that come back
    // as they went: ARMSCII-8 decodes some of its bytes to ASCII punctuation.
    for_each_character(decoder, encoder, [&](std::string_view bytes, bool encoded) {
        std::string_view const text = decoder.written();
        decoding_holds = decoding_holds || decoder.held() || text.empty();
        encoding_holds = encoding_holds || (encoded && encoder.held());
        longer_than_a_byte = longer_than_a_byte || bytes.size() > 1;
        if (bytes.size() > 1 || text.empty())
            return;
        if (static_cast<unsigned char>(bytes[0]) < 0x80) {
            ascii_decoding_alike += text == bytes && !decoder.held() ? 1 : 0;
            ascii_encoding_alike += text == bytes && encoded && encoder.written() == bytes && !encoder.held() ? 1 : 0;
            return;
        }
        forms_fit = table.set_utf8_of(bytes[0], text) && forms_fit;
        auto const [code_point, code_point_length] = next_code_point(text);
        if (encoded && !encoder.held() && code_point_length == text.size() && code_point >= 0x80
            && encoder.written().size() == 1)
            table.set_byte_of(code_point, encoder.written()[0]);
    });
    decoding_passes = ascii_decoding_alike == 0x80 && !decoding_holds;
    encoding_passes = ascii_encoding_alike == 0x80 && !encoding_holds;
    // A byte whose character is longer than the table holds leaves the codeset to iconv.
    if (!longer_than_a_byte && forms_fit)
        tables = std::move(table);
}

bool CodesetForms::has_every_tag_of(std::string_view characters) const
{
    for (std::size_t at = characters.find('\xF3'); at != std::string_view::npos; at = characters.find('\xF3', at + 1)) {
        std::string_view const character = characters.substr(at, 4);
        if (character.size() == 4 && character[1] == '\xA0' && (character[2] == '\x80' || character[2] == '\x81')
            && !has_form(character))
            return false;
    }
    return true;
}

bool CodesetForms::has_form(std::string_view character) const
{
    Converter probe(codeset.c_str(), "UTF-8");
    std::string form;
    return probe.is_open() && convert(probe.get(), character, form) && !form.empty();
}

CodesetForms const& forms_of(std::string const& codeset)
{
    static std::mutex guard;
    static std::map<std::string, CodesetForms> read;
    std::lock_guard const lock(guard);
    auto found = read.find(codeset);
    if (found == read.end())
        found = read.try_emplace(codeset, codeset).first;
    return found->second;
}

} // namespace shatterwick::detail
