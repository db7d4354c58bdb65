// Compares rewrite_blocks with a plain transcription of the scan on many random texts.

#include "damage/block_rewriting.h"

#include "support/reference_rewriting.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace shatterwick;
using namespace shatterwick::testing_support;

namespace {

// Gathers a streamed rewriting piece by piece.
class CollectingSink final : public TextSink {
public:
    // Never refuses, so the rewriting runs through to its end.
    bool write(std::string_view piece) override
    {
        text.append(piece);
        return true;
    }

    std::string text;
};

} // namespace

TEST(BlockRewritingReference, AgreesOnRandomTexts)
{
    // Block stands twice and so is drawn twice as often. Pieces without a line end join with the
    // next one into longer lines, and the two- and three-byte letters make character and byte
    // counts differ.
    std::string const pieces[] = { "Block\n", "Block\n", "  DamageThreshold = 1;\n", "DamageThreshold = 1;\n",
        "  DeleteAfterDeath = 1;\n", "DeleteAfterDeath = 1;\n", "  Damaged\n", "Damaged", "  ", "\t", "\xC3\xA9",
        "\xE2\x82\xAC", "\n", "{\n", "}\n", "  Mass = 1;\n", "Damage", "Delete", "x" };
    std::vector<std::string> const entries { "2 = 1;", "30 = 1;" };
    // The fixed seed makes the generator give the same numbers on each run.
    std::mt19937 random(12345);
    // Both bounds are inclusive, hence the minus one.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 40);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (int n = length(random); n > 0; --n)
            text += pieces[pick(random)];
        // The reference works on code points, so the text is decoded for it and its answer encoded
        // back before the bytes are compared.
        auto const expected = encode_code_points(reference_rewrite(decode_code_points(text), entries));
        auto const result = rewrite_blocks(text, entries);
        ASSERT_EQ(result, expected) << "input:\n" << text;
        CollectingSink streamed;
        ASSERT_TRUE(rewrite_blocks(text, entries, streamed));
        ASSERT_EQ(streamed.text, expected) << "streamed, input:\n" << text;
    }
}
