// The POSIX back-end of group_text: the user's codeset, converted with iconv. UTF-8 (and the
// C/POSIX locale, counted as UTF-8) needs no conversion at all.

#include "group_text/group_text.h"

#include "group_text/system_text.h"
#include "group_text/utf8.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace shatterwick {

namespace {

// The user's codeset, as iconv names it ("UTF-8", "CP1252", ...), from the environment (LC_ALL,
// LC_CTYPE, LANG) through a locale of its own: Qt switches the process's global locale to UTF-8
// at start-up where the user's codeset is not, and the files are the user's. A locale that is not
// installed gives the C locale, as it would to setlocale.
std::string system_encoding_name()
{
    locale_t const user = newlocale(LC_CTYPE_MASK, "", locale_t {});
    if (user == locale_t {})
        return "ANSI_X3.4-1968";
    std::string name = nl_langinfo_l(CODESET, user);
    freelocale(user);
    return name;
}

iconv_t const no_converter = reinterpret_cast<iconv_t>(-1);

enum class Converted {
    all,
    cut_off, // All but a character that `in` ends inside of: `in` holds what is left.
    failed, // An invalid sequence, or a character the target lacks.
};

// Converts `in` strictly, appending to `out` and taking what it converted from `in`; with `in`
// empty, ends the shift state.
Converted convert_part(iconv_t converter, std::string_view& in, std::string& out)
{
    char* in_pos = const_cast<char*>(in.data());
    std::size_t in_left = in.size();
    bool const flushing = in.empty();
    std::size_t used = out.size();
    std::size_t room = in.size() + in.size() / 2 + 16;
    while (true) {
        out.resize(used + room);
        char* out_pos = out.data() + used;
        std::size_t out_left = room;
        std::size_t const result = flushing ? iconv(converter, nullptr, nullptr, &out_pos, &out_left)
                                            : iconv(converter, &in_pos, &in_left, &out_pos, &out_left);
        int const error = errno;
        used = static_cast<std::size_t>(out_pos - out.data());
        out.resize(used);
        in.remove_prefix(in.size() - in_left);
        if (result != static_cast<std::size_t>(-1))
            return Converted::all;
        if (error == EINVAL)
            return Converted::cut_off;
        if (error != E2BIG)
            return Converted::failed;
        room = 2 * room;
    }
}

// Converts all of `in` strictly, appending to `out`; with `in` empty, ends the shift state.
// False on an invalid or cut-off sequence, or a character the target lacks.
bool convert(iconv_t converter, std::string_view in, std::string& out)
{
    return convert_part(converter, in, out) == Converted::all;
}

// The length of the run of ASCII bytes that `bytes` starts with, looked at eight bytes at a time:
// most of a text is such runs.
std::size_t ascii_run(std::string_view bytes)
{
    constexpr std::uint64_t high_bits = 0x8080808080808080u;
    std::size_t length = 0;
    while (length + 4 * sizeof(std::uint64_t) <= bytes.size()) {
        std::uint64_t words[4] {};
        std::memcpy(words, bytes.data() + length, sizeof words);
        if (((words[0] | words[1] | words[2] | words[3]) & high_bits) != 0)
            break;
        length += sizeof words;
    }
    while (length < bytes.size() && (bytes[length] & 0x80) == 0)
        ++length;
    return length;
}

// True if every ASCII character is its own byte in the codeset, both ways, and the codeset has no
// shift states in which an ASCII byte could mean something else (ISO-2022, UTF-7): then ASCII can
// pass through without iconv, which costs several times a copy even on plain text. Every codeset
// of a glibc locale is so.
bool ascii_passes_through(std::string const& codeset)
{
    if (codeset.find("2022") != std::string::npos || codeset.find("UTF-7") != std::string::npos)
        return false;
    std::string ascii;
    for (int byte = 0; byte < 0x80; ++byte)
        ascii += static_cast<char>(byte);
    for (auto const& [to, from] : { std::pair { "UTF-8", codeset.c_str() }, std::pair { codeset.c_str(), "UTF-8" } }) {
        iconv_t const converter = iconv_open(to, from);
        if (converter == no_converter)
            return false;
        std::string out;
        bool const same = convert(converter, ascii, out) && convert(converter, {}, out) && out == ascii;
        iconv_close(converter);
        if (!same)
            return false;
    }
    return true;
}

// What a codeset lets pass without a call to iconv per character: ASCII where it is itself
// (ascii_passes_through), and in a single-byte codeset every character, through tables read once
// from iconv both ways. Where iconv still converts, it checks first for what iconv would drop.
class CodesetForms {
public:
    explicit CodesetForms(std::string const& codeset_name)
        : codeset(codeset_name)
        , ascii_is_itself(ascii_passes_through(codeset_name))
    {
        if (!ascii_is_itself)
            return;
        iconv_t const decoder = iconv_open("UTF-8", codeset.c_str());
        iconv_t const encoder = iconv_open(codeset.c_str(), "UTF-8");
        single_byte = decoder != no_converter && encoder != no_converter;
        for (int value = 0x80; single_byte && value < 0x100; ++value) {
            std::string const byte(1, static_cast<char>(value));
            std::string_view in = byte;
            std::string form;
            Converted const result = convert_part(decoder, in, form);
            single_byte = result != Converted::cut_off;
            std::string back;
            if (result != Converted::all || form.empty() || !convert(encoder, form, back) || back != byte)
                continue; // Not a character, or not the one the system writes for it.
            auto const [code_point, length] = detail::next_code_point(form);
            if (length != form.size())
                continue;
            utf8_of_byte[static_cast<std::size_t>(value - 0x80)] = form;
            byte_of_code_point.emplace_back(code_point, byte[0]);
        }
        if (decoder != no_converter)
            iconv_close(decoder);
        if (encoder != no_converter)
            iconv_close(encoder);
        std::sort(byte_of_code_point.begin(), byte_of_code_point.end());
    }

    [[nodiscard]] bool ascii_passes() const { return ascii_is_itself; }
    [[nodiscard]] bool known() const { return single_byte; }

    // Appends the text of bytes past ASCII; false at a byte that is no character.
    [[nodiscard]] bool decode(std::string_view bytes, std::string& text) const
    {
        for (char const byte : bytes) {
            std::string const& form = utf8_of_byte[static_cast<unsigned char>(byte) - 0x80u];
            if (form.empty())
                return false;
            text += form;
        }
        return true;
    }

    // Appends the bytes of whole UTF-8 characters past ASCII; false at one the codeset lacks.
    [[nodiscard]] bool encode(std::string_view characters, std::string& bytes) const
    {
        while (!characters.empty()) {
            auto const [code_point, length] = detail::next_code_point(characters);
            auto const found = std::lower_bound(byte_of_code_point.begin(), byte_of_code_point.end(), code_point,
                [](auto const& entry, char32_t wanted) { return entry.first < wanted; });
            if (length == 0 || found == byte_of_code_point.end() || found->first != code_point)
                return false;
            bytes += found->second;
            characters.remove_prefix(length);
        }
        return true;
    }

    // False if `characters` hold a Unicode tag character (U+E0000 to U+E007F) that the codeset
    // lacks. glibc's iconv skips such a character instead of failing, which would drop it from a
    // file without a word, so each one is tried alone.
    [[nodiscard]] bool has_every_tag_of(std::string_view characters) const
    {
        for (std::size_t at = characters.find('\xF3'); at != std::string_view::npos;
            at = characters.find('\xF3', at + 1)) {
            std::string_view const character = characters.substr(at, 4);
            if (character.size() == 4 && character[1] == '\xA0' && (character[2] == '\x80' || character[2] == '\x81')
                && !has_form(character))
                return false;
        }
        return true;
    }

private:
    bool has_form(std::string_view character) const
    {
        iconv_t const probe = iconv_open(codeset.c_str(), "UTF-8");
        if (probe == no_converter)
            return false;
        std::string form;
        bool const converted = convert(probe, character, form) && !form.empty();
        iconv_close(probe);
        return converted;
    }

    std::string codeset;
    bool ascii_is_itself;
    bool single_byte { false };
    std::array<std::string, 128> utf8_of_byte;
    std::vector<std::pair<char32_t, char>> byte_of_code_point;
};

// The forms of a codeset, read once: a read and a save each convert, and the user's codeset can only
// change with the environment between runs.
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

// The length of the run of bytes past ASCII that `bytes` starts with.
std::size_t run_past_ascii(std::string_view bytes)
{
    auto const end = std::find_if(bytes.begin(), bytes.end(), [](char byte) { return (byte & 0x80) == 0; });
    return static_cast<std::size_t>(end - bytes.begin());
}

} // namespace

bool detail::system_encoding_is_utf8()
{
    std::string const name = system_encoding_name();
    return name == "UTF-8" || name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII";
}

namespace {

// The locale's codeset to UTF-8, slice by slice.
class IconvDecoder final : public detail::SystemDecoder {
public:
    IconvDecoder(iconv_t opened, CodesetForms const& codeset_forms)
        : converter(opened)
        , forms(codeset_forms)
    {
    }
    ~IconvDecoder() override { iconv_close(converter); }
    IconvDecoder(IconvDecoder const&) = delete;
    IconvDecoder& operator=(IconvDecoder const&) = delete;

    bool decode(std::string_view bytes, std::string& text) override
    {
        if (!cut_off.empty()) {
            // The character cut off at the end of the last slice, completed with the first bytes
            // of this one (a character is a few bytes at most).
            std::size_t const taken = std::min<std::size_t>(bytes.size(), 16);
            std::string const joined = cut_off + std::string(bytes.substr(0, taken));
            std::string_view rest = joined;
            if (convert_part(converter, rest, text) == Converted::failed)
                return false;
            std::size_t const consumed = joined.size() - rest.size();
            if (consumed < cut_off.size()) {
                // Still not whole: this slice was too short to complete it.
                cut_off = joined;
                return taken == bytes.size() && cut_off.size() <= 16;
            }
            bytes.remove_prefix(consumed - cut_off.size());
            cut_off.clear();
        }
        if (!forms.ascii_passes()) {
            Converted const result = convert_part(converter, bytes, text);
            if (result == Converted::cut_off)
                cut_off.assign(bytes);
            return result != Converted::failed;
        }
        // Runs of ASCII are copied; iconv takes a short stretch from each other byte on, and stops
        // at the end of a character, where the next run may begin. An ASCII byte never starts a
        // character of more bytes, but may end one, so a run only ever starts at such an end.
        while (!bytes.empty()) {
            std::size_t const run = ascii_run(bytes);
            text.append(bytes.substr(0, run));
            bytes.remove_prefix(run);
            if (bytes.empty())
                break;
            if (forms.known()) {
                std::size_t const others = run_past_ascii(bytes);
                if (!forms.decode(bytes.substr(0, others), text))
                    return false;
                bytes.remove_prefix(others);
                continue;
            }
            std::string_view stretch = bytes.substr(0, converted_stretch);
            std::size_t const stretch_size = stretch.size();
            Converted const result = convert_part(converter, stretch, text);
            if (result == Converted::failed)
                return false;
            if (result == Converted::cut_off && stretch_size == bytes.size()) {
                cut_off.assign(stretch); // The slice ends inside a character.
                return true;
            }
            bytes.remove_prefix(stretch_size - stretch.size());
        }
        return true;
    }

    bool finish() override { return cut_off.empty(); }

private:
    // Long enough for any character, short enough that most of the stretch is not plain ASCII.
    static constexpr std::size_t converted_stretch = 32;

    iconv_t converter;
    CodesetForms const& forms;
    std::string cut_off;
};

} // namespace

std::unique_ptr<detail::SystemDecoder> detail::make_system_decoder()
{
    std::string const codeset = system_encoding_name();
    iconv_t const converter = iconv_open("UTF-8", codeset.c_str());
    if (converter == no_converter)
        return nullptr;
    return std::make_unique<IconvDecoder>(converter, forms_of(codeset));
}

namespace {

// UTF-8 is the text's own encoding, and LF the line end: the bytes are the text.
class Utf8Encoder final : public detail::SystemEncoder {
public:
    bool encode(std::string_view whole_characters, std::string& bytes) override
    {
        bytes.append(whole_characters);
        return true;
    }

    bool finish(std::string&) override { return true; }
};

class IconvEncoder final : public detail::SystemEncoder {
public:
    IconvEncoder(iconv_t opened, CodesetForms const& codeset_forms)
        : converter(opened)
        , forms(codeset_forms)
    {
    }
    ~IconvEncoder() override { iconv_close(converter); }
    IconvEncoder(IconvEncoder const&) = delete;
    IconvEncoder& operator=(IconvEncoder const&) = delete;

    bool encode(std::string_view whole_characters, std::string& bytes) override
    {
        if (!forms.ascii_passes())
            return convert_strictly(whole_characters, bytes);
        // Runs of ASCII are copied, and only the characters between them are converted: the text
        // is whole UTF-8, where every byte of a longer character is past ASCII.
        while (!whole_characters.empty()) {
            std::size_t const run = ascii_run(whole_characters);
            bytes.append(whole_characters.substr(0, run));
            whole_characters.remove_prefix(run);
            std::size_t const others = run_past_ascii(whole_characters);
            if (others > 0) {
                std::string_view const characters = whole_characters.substr(0, others);
                if (!(forms.known() ? forms.encode(characters, bytes) : convert_strictly(characters, bytes)))
                    return false;
            }
            whole_characters.remove_prefix(others);
        }
        return true;
    }

    bool finish(std::string& bytes) override { return convert(converter, {}, bytes); }

private:
    bool convert_strictly(std::string_view characters, std::string& bytes)
    {
        return forms.has_every_tag_of(characters) && convert(converter, characters, bytes);
    }

    iconv_t converter;
    CodesetForms const& forms;
};

} // namespace

std::unique_ptr<detail::SystemEncoder> detail::make_system_encoder()
{
    if (system_encoding_is_utf8())
        return std::make_unique<Utf8Encoder>();
    std::string const codeset = system_encoding_name();
    iconv_t const converter = iconv_open(codeset.c_str(), "UTF-8");
    if (converter == no_converter)
        return nullptr;
    return std::make_unique<IconvEncoder>(converter, forms_of(codeset));
}

} // namespace shatterwick
