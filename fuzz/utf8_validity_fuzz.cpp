// The strict UTF-8 check against a plain reading of the standard's table of well-formed sequences,
// and the helpers that cut and read characters against the check.

#include "group_text/utf8.h"

#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace shatterwick;
using shatterwick::fuzzing::require;

namespace {

// Table 3-7 of the Unicode standard, one byte at a time.
bool reference_is_valid_utf8(std::string_view bytes)
{
    auto const at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    auto const in = [](unsigned char b, unsigned char low, unsigned char high) { return b >= low && b <= high; };
    std::size_t i = 0;
    while (i < bytes.size()) {
        unsigned char const b = at(i);
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (b <= 0x7F) {
            length = 1;
        } else if (in(b, 0xC2, 0xDF)) {
            length = 2;
        } else if (in(b, 0xE0, 0xEF)) {
            length = 3;
            low = b == 0xE0 ? 0xA0 : 0x80;
            high = b == 0xED ? 0x9F : 0xBF;
        } else if (in(b, 0xF0, 0xF4)) {
            length = 4;
            low = b == 0xF0 ? 0x90 : 0x80;
            high = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (bytes.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if (!in(at(i + k), k == 1 ? low : 0x80, k == 1 ? high : 0xBF))
                return false;
        i += length;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const bytes(reinterpret_cast<char const*>(data), size);
    bool const valid = reference_is_valid_utf8(bytes);
    require(is_valid_utf8(bytes) == valid);
    if (!valid)
        return 0;

    // Valid text reads as a run of whole characters, and every cut point keeps a valid prefix.
    for (std::size_t i = 0; i < bytes.size();) {
        auto const [code_point, length] = detail::next_code_point(bytes.substr(i));
        require(length > 0 && length <= bytes.size() - i);
        require(code_point <= 0x10FFFF && (code_point < 0xD800 || code_point > 0xDFFF));
        i += length;
    }
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        std::size_t const whole = detail::whole_utf8_prefix(bytes.substr(0, cut));
        bool const on_a_boundary = cut == bytes.size() || !is_continuation_byte(bytes[cut]);
        require(on_a_boundary ? whole == cut : whole < cut && cut - whole < 4);
        require(is_valid_utf8(bytes.substr(0, whole)));
    }
    return 0;
}
