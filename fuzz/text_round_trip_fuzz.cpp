// Decoding and encoding in the codeset of the locale it runs in (the tests run it in UTF-8,
// Windows-1252, Big5, BIG5-HKSCS and TCVN5712-1) against one iconv call on the whole text: the
// input as a file's bytes, decoded whole and a slice at a time, gives what iconv gives, with CR LF,
// a lone CR and LF each as LF; that text and the input as group text, where it is some, encode
// whole and in pieces to what iconv gives, or fail where iconv does. Where the system encoding is
// UTF-8 the whole-text form is the bytes themselves. Where every character has one form in the
// codeset (SHATTERWICK_FUZZ_ONE_FORM is set), the bytes also come back from the round trip, with
// LF line ends; Big5 gives some characters two forms, and the encoding writes the usual one.

#include "group_text/group_text.h"
#include "group_text/system_text.h"
#include "group_text/user_codeset.h"
#include "group_text/utf8.h"

#include "support/plain_line_ends.h"
#include "support/text_in_pieces.h"
#include "support/whole_iconv.h"

#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace shatterwick;
using shatterwick::fuzzing::require;
using shatterwick::testing_support::in_pieces;
using shatterwick::testing_support::WholeIconv;
using shatterwick::testing_support::with_lf_line_ends;

namespace {

std::string const codeset = detail::user_codeset();
bool const in_place = detail::system_encoding_is_utf8();

// The file's text from one iconv call on all of its bytes, then the line ends.
std::optional<std::string> whole_decoded(std::string_view bytes)
{
    if (in_place)
        return is_valid_utf8(bytes) ? std::optional(with_lf_line_ends(bytes)) : std::nullopt;
    static WholeIconv decoder("UTF-8", codeset.c_str());
    std::optional<std::string> const text = decoder.convert(bytes);
    return text ? std::optional(with_lf_line_ends(*text)) : std::nullopt;
}

// The group text's bytes from one iconv call on all of it. glibc writes a tag character (U+E0000
// to U+E007F) that the codeset lacks as nothing instead of failing, which a save must not do: such
// a character fails the text.
std::optional<std::string> whole_encoded(std::string_view text)
{
    if (in_place)
        return std::string(text);
    static WholeIconv encoder(codeset.c_str(), "UTF-8");
    for (std::size_t at = 0; at + 4 <= text.size(); ++at) {
        std::string_view const character = text.substr(at, 4);
        bool const tag
            = character[0] == '\xF3' && character[1] == '\xA0' && (character[2] == '\x80' || character[2] == '\x81');
        if (tag && encoder.convert(character) == std::string())
            return std::nullopt;
    }
    return encoder.convert(text);
}

// The text cut into pieces of 1 to `longest` bytes in turn, wherever that falls.
std::vector<std::string_view> pieces_of_1_to(std::size_t longest, std::string_view text)
{
    std::vector<std::string_view> pieces;
    std::size_t length = 1;
    for (std::size_t at = 0; at < text.size(); at += length, length = length % longest + 1)
        pieces.push_back(text.substr(at, length));
    return pieces;
}

void check_text(std::string_view text, std::size_t longest_piece)
{
    std::optional<std::string> const bytes = whole_encoded(text);
    require(encode_group_text(text) == bytes);
    require(in_pieces<GroupTextEncoder>(pieces_of_1_to(longest_piece, text)) == bytes);
    if (bytes)
        require(decode_group_text(*bytes) == whole_decoded(*bytes));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const bytes(reinterpret_cast<char const*>(data), size);
    std::size_t const longest_piece = size > 0 ? data[0] % 8 + 1 : 1;

    // The input as a file's bytes.
    std::optional<std::string> const text = decode_group_text(std::string(bytes));
    require(text == whole_decoded(bytes));
    require(in_pieces<GroupTextDecoder>(pieces_of_1_to(longest_piece, bytes)) == text);
    if (text) {
        require(is_valid_utf8(*text) && text->find('\r') == std::string::npos);
        static bool const one_form = std::getenv("SHATTERWICK_FUZZ_ONE_FORM") != nullptr;
        require(!one_form || encode_group_text(*text) == with_lf_line_ends(bytes));
        check_text(*text, longest_piece);
    }

    // The input as group text, where it is some.
    if (is_valid_utf8(bytes) && bytes.find('\r') == std::string_view::npos)
        check_text(bytes, longest_piece);
    return 0;
}
