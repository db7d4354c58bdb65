// The rewriting of any bytes: streamed and whole alike and safe to scan; on valid UTF-8 the plain
// reading of the rule, and a second pass over its own result that inserts nothing.

#include "damage/block_rewriting.h"
#include "group_text/utf8.h"

#include "fuzz_check.h"
#include "support/reference_rewriting.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace shatterwick;
using shatterwick::fuzzing::require;

namespace {

// Takes every piece and, where asked, refuses the one at a given place.
class CollectingSink final : public TextSink {
public:
    explicit CollectingSink(std::size_t refused = SIZE_MAX)
        : refused_piece(refused)
    {
    }

    bool write(std::string_view piece) override
    {
        if (pieces++ == refused_piece)
            return false;
        text.append(piece);
        return true;
    }

    std::string text;
    std::size_t pieces { 0 };

private:
    std::size_t refused_piece;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks how many entries a section lists, as a level does; the rest is the text.
    std::vector<std::string> damaged;
    for (int id = 0; id < data[0] % 5; ++id)
        damaged.push_back(std::to_string(id * 37 % 128) + " = 1;");
    std::string_view const text(reinterpret_cast<char const*>(data) + 1, size - 1);

    std::string const whole = rewrite_blocks(text, damaged);
    CollectingSink streamed;
    require(rewrite_blocks(text, damaged, streamed));
    require(streamed.text == whole);

    // A sink that refuses a piece ends the rewriting with a failure, whichever piece it is.
    if (streamed.pieces > 0) {
        CollectingSink refusing(data[0] % streamed.pieces);
        require(!rewrite_blocks(text, damaged, refusing));
    }

    // The tool only ever rewrites valid UTF-8; other bytes must merely be safe to scan.
    if (!is_valid_utf8(text))
        return 0;
    using namespace shatterwick::testing_support;
    bool read_past_a_line_end = false;
    std::string const expected
        = encode_code_points(reference_rewrite(decode_code_points(std::string(text)), damaged, &read_past_a_line_end));
    require(whole == expected);

    // A rewritten text carries its own mark: a second run adds nothing. The one exception is the
    // rule's own: a block let pass for a "Damaged" several lines down, which a section inserted
    // between them then moves.
    if (!read_past_a_line_end)
        require(rewrite_blocks(whole, damaged) == whole);
    return 0;
}
