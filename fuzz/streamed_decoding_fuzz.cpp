// The decoder that takes a file slice by slice against the whole-file decoding, in the codeset of
// the locale it runs in: the bytes cut once at every place, and cut into single bytes, decode to
// the same text, or fail alike.

#include "group_text/group_text.h"

#include "support/text_in_pieces.h"

#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using namespace shatterwick;
using shatterwick::fuzzing::require;
using shatterwick::testing_support::cut_at;
using shatterwick::testing_support::in_pieces;
using shatterwick::testing_support::pieces_of;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const bytes(reinterpret_cast<char const*>(data), size);
    std::optional<std::string> const whole = decode_group_text(std::string(bytes));

    for (std::size_t cut = 0; cut <= size; ++cut)
        require(in_pieces<GroupTextDecoder>(cut_at(bytes, cut)) == whole);
    require(in_pieces<GroupTextDecoder>(pieces_of(bytes, 1)) == whole);
    return 0;
}
