// The Windows back-end of group_text: the active ANSI code page, and CR LF line ends.

#include "group_text/code_page_conversion.h"
#include "group_text/line_ends.h"
#include "group_text/recent_pieces.h"
#include "group_text/system_text.h"

namespace shatterwick {

bool detail::system_encoding_is_utf8()
{
    return GetACP() == CP_UTF8;
}

namespace {

class CodePageDecoder final : public detail::SystemDecoder {
public:
    explicit CodePageDecoder(UINT code_page)
        : conversion(code_page)
    {
    }

    bool decode(std::string_view bytes, std::string& text) override
    {
        // A lead byte that ended the last slice pairs with the first byte of this one.
        if (!cut_off.empty() && !bytes.empty()) {
            cut_off += bytes.front();
            bytes.remove_prefix(1);
            bool const ok = conversion.decode(cut_off, text);
            cut_off.clear();
            if (!ok)
                return false;
        }
        // At most the last byte: a lead byte waiting for its partner.
        std::size_t const whole = conversion.whole_prefix(bytes);
        if (whole < bytes.size())
            cut_off.push_back(bytes.back());
        return conversion.decode(bytes.substr(0, whole), text);
    }

    // The system's conversion keeps nothing from call to call: only a lead byte can wait here.
    bool finish(std::string&) override { return cut_off.empty(); }

private:
    detail::CodePage conversion;
    std::string cut_off; // A lead byte whose partner comes with the next slice.
};

// Code page 65001 needs no conversion, only the line ends.
class Utf8Encoder final : public detail::SystemEncoder {
public:
    bool encode(std::string_view whole_characters, std::string& bytes) override
    {
        if (recent.append_if_known(whole_characters, bytes))
            return true;
        std::size_t const start = bytes.size();
        detail::append_with_crlf(whole_characters, bytes);
        recent.keep(whole_characters, std::string_view(bytes).substr(start));
        return true;
    }

    bool finish(std::string&) override { return true; }

private:
    detail::RecentPieces recent;
};

class CodePageEncoder final : public detail::SystemEncoder {
public:
    explicit CodePageEncoder(UINT code_page)
        : conversion(code_page)
    {
    }

    bool encode(std::string_view whole_characters, std::string& bytes) override
    {
        if (recent.append_if_known(whole_characters, bytes))
            return true;
        std::size_t const start = bytes.size();
        if (!conversion.encode(whole_characters, bytes))
            return false;
        recent.keep(whole_characters, std::string_view(bytes).substr(start));
        return true;
    }

    bool finish(std::string&) override { return true; }

private:
    detail::CodePage conversion;
    detail::RecentPieces recent;
};

} // namespace

std::unique_ptr<detail::SystemDecoder> detail::make_system_decoder()
{
    return std::make_unique<CodePageDecoder>(GetACP());
}

std::unique_ptr<detail::SystemEncoder> detail::make_system_encoder()
{
    UINT const code_page = GetACP();
    if (code_page == CP_UTF8)
        return std::make_unique<Utf8Encoder>();
    return std::make_unique<CodePageEncoder>(code_page);
}

} // namespace shatterwick
