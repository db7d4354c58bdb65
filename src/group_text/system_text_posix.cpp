// The POSIX back-end of group_text: the user's codeset, converted with iconv. UTF-8 (and the
// C/POSIX locale, counted as UTF-8) needs no conversion at all.

#include "group_text/group_text.h"

#include "group_text/system_text.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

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
    explicit IconvDecoder(iconv_t opened)
        : converter(opened)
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
        Converted const result = convert_part(converter, bytes, text);
        if (result == Converted::cut_off)
            cut_off.assign(bytes);
        return result != Converted::failed;
    }

    bool finish() override { return cut_off.empty(); }

private:
    iconv_t converter;
    std::string cut_off;
};

} // namespace

std::unique_ptr<detail::SystemDecoder> detail::make_system_decoder()
{
    iconv_t const converter = iconv_open("UTF-8", system_encoding_name().c_str());
    if (converter == no_converter)
        return nullptr;
    return std::make_unique<IconvDecoder>(converter);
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
    explicit IconvEncoder(iconv_t opened)
        : converter(opened)
    {
    }
    ~IconvEncoder() override { iconv_close(converter); }
    IconvEncoder(IconvEncoder const&) = delete;
    IconvEncoder& operator=(IconvEncoder const&) = delete;

    bool encode(std::string_view whole_characters, std::string& bytes) override
    {
        return convert(converter, whole_characters, bytes);
    }

    bool finish(std::string& bytes) override { return convert(converter, {}, bytes); }

private:
    iconv_t converter;
};

} // namespace

std::unique_ptr<detail::SystemEncoder> detail::make_system_encoder()
{
    if (system_encoding_is_utf8())
        return std::make_unique<Utf8Encoder>();
    iconv_t const converter = iconv_open(system_encoding_name().c_str(), "UTF-8");
    if (converter == no_converter)
        return nullptr;
    return std::make_unique<IconvEncoder>(converter);
}

} // namespace shatterwick
