// The POSIX back-end of group_text: the user's codeset, converted with iconv. UTF-8 (and the
// C/POSIX locale, counted as UTF-8) needs no conversion at all.

#include "group_text/group_text.h"

#include "group_text/codeset_forms.h"
#include "group_text/iconv_conversion.h"
#include "group_text/system_text.h"
#include "group_text/user_codeset.h"
#include "group_text/word_scan.h"

#include <algorithm>
#include <string>

namespace shatterwick {

using detail::CodesetForms;
using detail::convert;
using detail::convert_part;
using detail::Converted;
using detail::Converter;

namespace {

// The length of the run of bytes past ASCII that `bytes` starts with.
std::size_t run_past_ascii(std::string_view bytes)
{
    auto const end = std::find_if(bytes.begin(), bytes.end(), [](char byte) { return (byte & 0x80) == 0; });
    return static_cast<std::size_t>(end - bytes.begin());
}

} // namespace

bool detail::system_encoding_is_utf8()
{
    std::string const name = detail::user_codeset();
    return name == "UTF-8" || name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII";
}

namespace {

// The locale's codeset to UTF-8, slice by slice.
class IconvDecoder final : public detail::SystemDecoder {
public:
    explicit IconvDecoder(std::string const& codeset)
        : converter("UTF-8", codeset.c_str())
        , forms(detail::forms_of(codeset))
    {
    }

    [[nodiscard]] bool is_open() const { return converter.is_open(); }

    bool decode(std::string_view bytes, std::string& text) override
    {
        if (!cut_off.empty()) {
            // The character cut off at the end of the last slice, completed with the first bytes
            // of this one (a character is a few bytes at most).
            std::size_t const taken = std::min<std::size_t>(bytes.size(), 16);
            std::string const joined = cut_off + std::string(bytes.substr(0, taken));
            std::string_view rest = joined;
            if (convert_part(converter.get(), rest, text) == Converted::failed)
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
        if (bytes.empty())
            return true; // An empty call to iconv would end the text here.
        if (!forms.decoding_passes_ascii()) {
            Converted const result = convert_part(converter.get(), bytes, text);
            if (result == Converted::cut_off)
                cut_off.assign(bytes);
            return result != Converted::failed;
        }
        // Runs of ASCII are copied; iconv takes a short stretch from each other byte on, and stops
        // at the end of a character, where the next run may begin. An ASCII byte never starts a
        // character of more bytes, but may end one, so a run only ever starts at such an end.
        while (!bytes.empty()) {
            std::size_t const run = detail::ascii_run_end(bytes, 0);
            text.append(bytes.substr(0, run));
            bytes.remove_prefix(run);
            if (bytes.empty())
                break;
            if (forms.has_single_byte_tables()) {
                std::size_t const others = run_past_ascii(bytes);
                if (!forms.single_byte_tables().decode(bytes.substr(0, others), text))
                    return false;
                bytes.remove_prefix(others);
                continue;
            }
            std::string_view stretch = bytes.substr(0, converted_stretch);
            std::size_t const stretch_size = stretch.size();
            Converted const result = convert_part(converter.get(), stretch, text);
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

    // A codeset that joins a letter and the mark after it holds the last letter back until the end
    // of the text is known.
    bool finish(std::string& text) override { return cut_off.empty() && convert(converter.get(), {}, text); }

private:
    // Long enough for any character, short enough that most of the stretch is not plain ASCII.
    static constexpr std::size_t converted_stretch = 32;

    Converter converter;
    CodesetForms const& forms;
    std::string cut_off;
};

} // namespace

std::unique_ptr<detail::SystemDecoder> detail::make_system_decoder()
{
    auto decoder = std::make_unique<IconvDecoder>(detail::user_codeset());
    if (!decoder->is_open())
        return nullptr;
    return decoder;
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
    explicit IconvEncoder(std::string const& codeset)
        : converter(codeset.c_str(), "UTF-8")
        , forms(detail::forms_of(codeset))
    {
    }

    [[nodiscard]] bool is_open() const { return converter.is_open(); }

    bool encode(std::string_view whole_characters, std::string& bytes) override
    {
        if (!forms.encoding_passes_ascii())
            return convert_strictly(whole_characters, bytes);
        // Runs of ASCII are copied, and only the characters between them are converted, through the
        // table as far as it knows them: the text is whole UTF-8, where every byte of a longer
        // character is past ASCII.
        while (!whole_characters.empty()) {
            std::size_t const run = detail::ascii_run_end(whole_characters, 0);
            bytes.append(whole_characters.substr(0, run));
            whole_characters.remove_prefix(run);
            std::string_view const characters = whole_characters.substr(0, run_past_ascii(whole_characters));
            std::size_t const known
                = forms.has_single_byte_tables() ? forms.single_byte_tables().encode(characters, bytes) : 0;
            if (known < characters.size() && !convert_strictly(characters.substr(known), bytes))
                return false;
            whole_characters.remove_prefix(characters.size());
        }
        return true;
    }

    bool finish(std::string& bytes) override { return convert(converter.get(), {}, bytes); }

private:
    bool convert_strictly(std::string_view characters, std::string& bytes)
    {
        return forms.has_every_tag_of(characters) && convert(converter.get(), characters, bytes);
    }

    Converter converter;
    CodesetForms const& forms;
};

} // namespace

std::unique_ptr<detail::SystemEncoder> detail::make_system_encoder()
{
    if (system_encoding_is_utf8())
        return std::make_unique<Utf8Encoder>();
    auto encoder = std::make_unique<IconvEncoder>(detail::user_codeset());
    if (!encoder->is_open())
        return nullptr;
    return encoder;
}

} // namespace shatterwick
