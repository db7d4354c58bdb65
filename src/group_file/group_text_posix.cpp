// The POSIX back-end of group_text: the locale's codeset, converted with iconv. UTF-8 (and the
// C/POSIX locale, counted as UTF-8) needs no conversion at all.

#include "group_file/group_text.h"

#include "group_file/group_text_backend.h"

#include <cerrno>
#include <iconv.h>
#include <langinfo.h>

namespace shatterwick {

namespace {

// The locale's codeset, as iconv names it ("UTF-8", "CP1252", ...).
std::string system_encoding_name()
{
    return nl_langinfo(CODESET);
}

bool system_encoding_is_utf8()
{
    std::string const name = system_encoding_name();
    return name == "UTF-8" || name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII";
}

iconv_t const no_converter = reinterpret_cast<iconv_t>(-1);

// Converts all of `in` strictly, appending to `out`; with `in` empty, ends the shift state.
// False on an invalid or cut-off sequence, or a character the target lacks.
bool convert(iconv_t converter, std::string_view in, std::string& out)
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
        used = static_cast<std::size_t>(out_pos - out.data());
        if (result != static_cast<std::size_t>(-1)) {
            out.resize(used);
            return true;
        }
        if (errno != E2BIG) {
            out.resize(used);
            return false;
        }
        room = 2 * room;
    }
}

} // namespace

std::optional<std::string> detail::decode_system_bytes(std::string bytes)
{
    if (system_encoding_is_utf8())
        return is_valid_utf8(bytes) ? std::optional<std::string>(std::move(bytes)) : std::nullopt;
    iconv_t const converter = iconv_open("UTF-8", system_encoding_name().c_str());
    if (converter == no_converter)
        return std::nullopt;
    std::string text;
    bool const ok = convert(converter, bytes, text);
    iconv_close(converter);
    if (!ok)
        return std::nullopt;
    return text;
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
