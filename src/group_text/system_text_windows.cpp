// The Windows back-end of group_text: the active ANSI code page, and CR LF line ends.

#include "group_text/code_page_conversion.h"
#include "group_text/line_ends.h"
#include "group_text/repeated_pieces.h"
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

// Every code page is stateless: a repeated piece's bytes, once made, are its bytes every time.
template <typename Encode>
bool encode_keeping(
    detail::RepeatedPieces& repeated, std::string_view whole_characters, std::string& bytes, Encode const& encode)
{
    if (repeated.append_if_kept(whole_characters, bytes))
        return true;
    std::size_t const start = bytes.size();
    if (!encode())
        return false;
    repeated.keep(whole_characters, std::string_view(bytes).substr(start));
    return true;
}

// Code page 65001 needs no conversion, only the line ends.
class Utf8Encoder final : public detail::SystemEncoder {
public:
    bool encode(std::string_view whole_characters, std::string& bytes) override
    {
        detail::append_with_crlf(whole_characters, bytes);
        return true;
    }

    bool encode_repeated(std::string_view whole_characters, std::string& bytes) override
    {
        return encode_keeping(repeated, whole_characters, bytes, [&] { return encode(whole_characters, bytes); });
    }
    void forget_repeated() noexcept override { repeated.forget(); }

    bool finish(std::string&) override { return true; }

private:
    detail::RepeatedPieces repeated;
};

class CodePageEncoder final : public detail::SystemEncoder {
public:
    explicit CodePageEncoder(UINT code_page)
        : conversion(code_page)
    {
    }

    bool encode(std::string_view whole_characters, std::string& bytes) override
    {
        return conversion.encode(whole_characters, bytes);
    }

    bool encode_repeated(std::string_view whole_characters, std::string& bytes) override
    {
        return encode_keeping(repeated, whole_characters, bytes, [&] { return encode(whole_characters, bytes); });
    }
    void forget_repeated() noexcept override { repeated.forget(); }

    bool finish(std::string&) override { return true; }

private:
    detail::CodePage conversion;
    detail::RepeatedPieces repeated;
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
