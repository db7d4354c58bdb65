// The decoder that takes a file slice by slice against the whole-file decoding, in the codeset of
// the locale it runs in: the bytes cut once at every place, and cut into single bytes, decode to
// the same text, or fail alike.

#include "group_text/group_text.h"

#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using namespace shatterwick;
using shatterwick::fuzzing::require;

namespace {

template <typename Slices> std::optional<std::string> decode_in_slices(Slices slices)
{
    GroupTextDecoder decoder;
    std::string text;
    bool decoded = true;
    slices([&](std::string_view slice) { decoded = decoded && decoder.decode(slice, text); });
    if (!decoder.finish(text) || !decoded)
        return std::nullopt;
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const bytes(reinterpret_cast<char const*>(data), size);
    std::optional<std::string> const whole = decode_group_text(std::string(bytes));

    for (std::size_t cut = 0; cut <= size; ++cut) {
        auto const in_two = decode_in_slices([&](auto decode) {
            decode(bytes.substr(0, cut));
            decode(bytes.substr(cut));
        });
        require(in_two == whole);
    }
    auto const byte_by_byte = decode_in_slices([&](auto decode) {
        for (std::size_t at = 0; at < size; ++at)
            decode(bytes.substr(at, 1));
    });
    require(byte_by_byte == whole);
    return 0;
}
