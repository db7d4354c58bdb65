// Decoding against encoding in the codeset of the locale it runs in (the tests run it in UTF-8,
// Windows-1252 and Big5): whatever decodes encodes back and decodes again to the same text, and
// any group text that encodes decodes back to itself. Where every character has one form in the
// codeset (SHATTERWICK_FUZZ_ONE_FORM is set), the bytes come back too, with LF line ends; Big5
// gives some characters two forms, and the encoding writes the usual one. The encoder fed in
// pieces cut anywhere gives what the whole-text form gives.

#include "group_text/group_text.h"
#include "group_text/utf8.h"

#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

using namespace shatterwick;
using shatterwick::fuzzing::require;

namespace {

// CR LF, a lone CR and LF each as one LF, a byte at a time.
std::string with_lf_line_ends(std::string_view bytes)
{
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            text += '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            text += bytes[i];
        }
    }
    return text;
}

// The encoder fed pieces of 1 to `longest` bytes in turn, cut wherever that falls.
std::optional<std::string> encode_in_pieces(std::string_view text, std::size_t longest)
{
    GroupTextEncoder encoder;
    std::string bytes;
    std::size_t length = 1;
    for (std::size_t at = 0; at < text.size(); at += length, length = length % longest + 1)
        if (!encoder.encode(text.substr(at, length), bytes))
            return std::nullopt;
    if (!encoder.finish(bytes))
        return std::nullopt;
    return bytes;
}

void check_text(std::string_view text, std::size_t longest_piece)
{
    std::optional<std::string> const bytes = encode_group_text(text);
    require(encode_in_pieces(text, longest_piece) == bytes);
    if (!bytes)
        return;
    require(decode_group_text(*bytes) == std::string(text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const bytes(reinterpret_cast<char const*>(data), size);
    std::size_t const longest_piece = size > 0 ? data[0] % 8 + 1 : 1;

    // The input as a file's bytes.
    if (std::optional<std::string> const text = decode_group_text(std::string(bytes))) {
        require(is_valid_utf8(*text) && text->find('\r') == std::string::npos);
        static bool const one_form = std::getenv("SHATTERWICK_FUZZ_ONE_FORM") != nullptr;
        std::optional<std::string> const again = encode_group_text(*text);
        require(again.has_value() && (!one_form || *again == with_lf_line_ends(bytes)));
        check_text(*text, longest_piece);
    }

    // The input as group text, where it is some.
    if (is_valid_utf8(bytes) && bytes.find('\r') == std::string_view::npos)
        check_text(bytes, longest_piece);
    return 0;
}
