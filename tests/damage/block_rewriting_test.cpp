/*
 * Checks how rewrite_blocks puts a Damaged section below a block's two marker lines, by comparing
 * whole texts. The earlier tests go through rewrite(), which takes the overload that returns a
 * string; the last two use the overload that hands its output piece by piece to a TextSink and
 * returns whether the pass was completed. Two sinks serve them: one refuses after a given number
 * of pieces, the other records how and from where each piece came. The expected texts are spelled
 * out or built by hand, while the streamed output is held against rewrite(), so the string tests
 * carry the sink tests. The tests share only constants and helpers and need no order.
 */
#include "damage/block_rewriting.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

using namespace shatterwick;

namespace {

// The default entries suit the tests that are not about entries. An explicit {} is an empty list,
// not the default, so rewrite(text) and rewrite(text, {}) expect different sections.
std::string rewrite(std::string_view text, std::vector<std::string> const& entries = { "3 = 1;", "17 = 1;" })
{
    return rewrite_blocks(text, entries);
}

// The first block has both markers and no section, so it gets one; the second already has a
// section right below its markers and must stay as it is. WorkedExample checks its exact size, so
// an edit here needs the two sizes there changed too.
constexpr std::string_view worked_example = R"(Block
{
  DamageThreshold = 1;
  DeleteAfterDeath = 1;
}
Block
{
  DamageThreshold = 1;
  DeleteAfterDeath = 1;
  Damaged
  {
    5 = 1;
  }
}
)";

// The failing line is the same for each text, so the trace is what tells which one went wrong.
void expect_unchanged(std::span<std::string_view const> texts)
{
    for (auto text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(rewrite(text), text);
    }
}

} // namespace

TEST(BlockRewriting, WorkedExample)
{
    constexpr std::string_view expected = R"(Block
{
  DamageThreshold = 1;
  DeleteAfterDeath = 1;
  Damaged
  {
    3 = 1;
    17 = 1;
  }
}
Block
{
  DamageThreshold = 1;
  DeleteAfterDeath = 1;
  Damaged
  {
    5 = 1;
  }
}
)";
    // Guards the raw string itself: an editor that changed its line ends or trailing spaces would
    // show up here. The inserted section is 10 + 4 + 11 + 12 + 4 = 41 bytes with its line ends,
    // and 143 + 41 = 184.
    ASSERT_EQ(worked_example.size(), 143u);
    auto const result = rewrite(worked_example);
    EXPECT_EQ(result, expected);
    EXPECT_EQ(result.size(), 184u);
}

// The keyword is "Block" in exactly this case with LF straight after it. A space or a CR in
// between is enough to miss it, so text must have LF line ends before it comes here. In the last
// text the keyword has no line end and stands behind the markers.
TEST(BlockRewriting, LeavesTextsWithoutBlockKeywordUnchanged)
{
    constexpr std::string_view texts[] = {
        "",
        "Group\n{\n}\n",
        "block\n{\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\n}\n",
        "Block \n{\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\n}\n",
        "BLOCK\n{\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\n}\n",
        "Block\r\n{\r\n  DamageThreshold = 1;\r\n  DeleteAfterDeath = 1;\r\n}\r\n",
        "  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\nBlock",
    };
    expect_unchanged(texts);
}

// Only what follows the keyword is tested, not what precedes it: indentation or a longer word
// ending in "Block" still counts. No brace line is needed before the markers either.
TEST(BlockRewriting, KeywordMayEndALongerLine)
{
    constexpr std::string_view texts[] = {
        "  Block\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\n",
        "SubBlock\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\n",
    };
    for (auto text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(rewrite(text), std::string(text) + "  Damaged\n  {\n    3 = 1;\n    17 = 1;\n  }\n");
    }
}

// Each text is one small step away from a match: another value, other spacing, another case, a
// trailing space, or, in the last one, no line end after the deletion marker. None of them may be
// treated as a match.
TEST(BlockRewriting, MarkerLinesMustMatchToTheLetter)
{
    constexpr std::string_view texts[] = {
        "Block\n  DamageThreshold = 2;\n  DeleteAfterDeath = 1;\n",
        "Block\n  DamageThreshold=1;\n  DeleteAfterDeath = 1;\n",
        "Block\n  DamageThreshold  = 1;\n  DeleteAfterDeath = 1;\n",
        "Block\n  damageThreshold = 1;\n  DeleteAfterDeath = 1;\n",
        "Block\n  DamageThreshold = 1; \n  DeleteAfterDeath = 1;\n",
        "Block\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1; \n",
        "Block\n  DamageThreshold = 1;\n  DeleteAfterDeath = 0;\n",
        "Block\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;",
    };
    expect_unchanged(texts);
}

// The existing section is recognised by the letters "Damaged" after as many characters as the
// deletion line is indented, here two. That is a prefix test, so "DamagedParts" counts as well.
// With "Damaged" at the margin, skipping two characters leaves "maged", which does not match, and
// a section is inserted.
TEST(BlockRewriting, OnlyASectionRightBelowTheMarkersAtTheirWidthCounts)
{
    struct Case {
        std::string_view name;
        std::string_view text;
        bool inserted;
    };
    constexpr Case cases[] = {
        { "at the tested place", "Block\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\n  Damaged\n  {\n  }\n",
            false },
        { "a longer word", "Block\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\n  DamagedParts = 3;\n", false },
        { "before the markers", "Block\n  Damaged\n  {\n  }\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\n", true },
        { "behind another line", "Block\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\n  Mass = 2;\n  Damaged\n",
            true },
        { "deeper", "Block\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\n    Damaged\n", true },
        { "shallower", "Block\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\nDamaged\n", true },
        { "lower case", "Block\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\n  damaged\n", true },
        { "cut short at the end", "Block\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\n  Damage", true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const result = rewrite(c.text);
        if (!c.inserted) {
            EXPECT_EQ(result, c.text);
            continue;
        }
        // The new section goes directly below the deletion marker line; the rest is kept as it was.
        constexpr std::string_view deletion_marker = "DeleteAfterDeath = 1;\n";
        // Each text holds the deletion marker once, so the first hit is the right one. The marker
        // includes its LF, which puts the insertion point at the start of the next line.
        auto const insertion_point = c.text.find(deletion_marker) + deletion_marker.size();
        std::string expected(c.text.substr(0, insertion_point));
        expected += "  Damaged\n  {\n    3 = 1;\n    17 = 1;\n  }\n";
        expected += c.text.substr(insertion_point);
        EXPECT_EQ(result, expected);
    }
}

// The filler is spaces, one for each character of the indentation, whatever its width on screen or
// in bytes. A tab gives one space, and the four-byte letter with a space behind it, five bytes in
// all, gives two.
TEST(BlockRewriting, FillerIsTheDeletionLineIndentationCountedInCharacters)
{
    struct Case {
        std::string_view name;
        std::string_view indentation;
        std::string_view filler;
    };
    constexpr Case cases[] = {
        { "none", "", "" },
        { "one tab", "\t", " " },
        { "four spaces", "    ", "    " },
        { "tab and space", "\t ", "  " },
        { "two-byte letter", "\xC3\xA9", " " },
        { "three-byte letter", "\xE2\x82\xAC", " " },
        { "four-byte letter", "\xF0\x9F\x94\xA5 ", "  " },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // The threshold line keeps its single tab in each case, so a filler taken from that line
        // instead of the deletion line would fail, for example where the deletion line has no
        // indentation.
        std::string const text
            = "Block\n{\n\tDamageThreshold = 1;\n" + std::string(c.indentation) + "DeleteAfterDeath = 1;\n}\n";
        std::string const f(c.filler);
        std::string const expected = "Block\n{\n\tDamageThreshold = 1;\n" + std::string(c.indentation)
            + "DeleteAfterDeath = 1;\n" + f + "Damaged\n" + f + "{\n" + f + "  3 = 1;\n" + f + "  17 = 1;\n" + f
            + "}\n}\n";
        EXPECT_EQ(rewrite(text), expected);
    }
}

// Skipping one byte instead of one character would stop inside the second letter, miss the heading
// and add a second section. The literal is split after each \xA9 because a hex escape takes in all
// hex digits that follow, and the "De" and "Da" of the next words are such digits.
TEST(BlockRewriting, AlreadyDamagedTestSkipsCharactersNotBytes)
{
    // The deletion line is indented by one two-byte letter, and so is the existing heading.
    constexpr std::string_view text = "Block\n DamageThreshold = 1;\n\xC3\xA9"
                                      "DeleteAfterDeath = 1;\n\xC3\xA9"
                                      "Damaged\n";
    EXPECT_EQ(rewrite(text), text);
}

// The test for an existing section does not look at lines or braces. A heading outside the block
// therefore counts when it happens to stand at the right distance, and the block gets no section.
TEST(BlockRewriting, AlreadyDamagedTestCountsPositionsAcrossLineEnds)
{
    // Two characters are skipped after the insertion point, here "}" and its line end.
    constexpr std::string_view text = "Block\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\n}\nDamaged\n";
    EXPECT_EQ(rewrite(text), text);
}

// Widths are 2 and 4, so the entries stand at 4 and 6. Lines that followed the markers, such as
// Mass, move below the new section, and the missing line end at the end of the text is not added.
TEST(BlockRewriting, SectionsTakeTheWidthOfTheirOwnBlock)
{
    constexpr std::string_view text = R"(Block
{
  DamageThreshold = 1;
  DeleteAfterDeath = 1;
}
Group
{
  Block
  {
    DamageThreshold = 1;
    DeleteAfterDeath = 1;
    Mass = 10;
  }
})";
    constexpr std::string_view expected = R"(Block
{
  DamageThreshold = 1;
  DeleteAfterDeath = 1;
  Damaged
  {
    3 = 1;
    17 = 1;
  }
}
Group
{
  Block
  {
    DamageThreshold = 1;
    DeleteAfterDeath = 1;
    Damaged
    {
      3 = 1;
      17 = 1;
    }
    Mass = 10;
  }
})";
    EXPECT_EQ(rewrite(text), expected);
}

TEST(BlockRewriting, WithoutEntriesSectionIsHeadingAndBraces)
{
    auto const result = rewrite("Block\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\n", {});
    EXPECT_EQ(result, "Block\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\n  Damaged\n  {\n  }\n");
    // This second call uses the default entries, yet adds none: a section that is already there is
    // not filled up.
    EXPECT_EQ(rewrite(result), result);
}

// The entries differ between the calls on purpose. What stops a second section is the heading, not
// a comparison of entries.
TEST(BlockRewriting, RewritingItsOwnResultChangesNothing)
{
    auto const once = rewrite(worked_example, { "1 = 1;", "2 = 1;", "100 = 1;" });
    EXPECT_EQ(rewrite(once, { "0 = 1;" }), once);
    EXPECT_EQ(rewrite(once), once);
}

// A byte-order mark, trailing blanks, an empty line, a control character and an unfinished last
// line must come through byte for byte. The section goes in before the empty line, directly below
// the deletion marker.
TEST(BlockRewriting, KeepsEveryCharacterOutsideTheSection)
{
    constexpr std::string_view text = "\xEF\xBB\xBFHeader \t\n\nBlock\n\t{  \n  DamageThreshold = 1;\n"
                                      "  DeleteAfterDeath = 1;\n\n\t}\x01\n"
                                      "tail without line end";
    constexpr std::string_view expected = "\xEF\xBB\xBFHeader \t\n\nBlock\n\t{  \n  DamageThreshold = 1;\n"
                                          "  DeleteAfterDeath = 1;\n  Damaged\n  {\n    3 = 1;\n    17 = 1;\n  }\n"
                                          "\n\t}\x01\n"
                                          "tail without line end";
    EXPECT_EQ(rewrite(text), expected);
}

TEST(BlockRewriting, KeepsNulCharacters)
{
    using namespace std::string_literals;
    // The s suffix keeps the literal's full length. Without it the text would end at the first
    // NUL, which is its first character, and the test would compare empty strings.
    auto const text = "\0Block\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\n\0"s;
    EXPECT_EQ(rewrite(text),
        "\0Block\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\n  Damaged\n  {\n    3 = 1;\n"
        "    17 = 1;\n  }\n\0"s);
}

// With no indentation the filler is empty, and with nothing behind the insertion point the search
// for a heading must cope with the end of the text.
TEST(BlockRewriting, DeletionLineAtTheEndGetsSectionAtTheEnd)
{
    EXPECT_EQ(rewrite("Block\nDamageThreshold = 1;\nDeleteAfterDeath = 1;\n"),
        "Block\nDamageThreshold = 1;\nDeleteAfterDeath = 1;\nDamaged\n{\n  3 = 1;\n  17 = 1;\n}\n");
}

TEST(BlockRewriting, KeywordsInsideAHandledBlockAreNotVisited)
{
    // The scan resumes behind the deletion marker line, so the inner keyword is passed over.
    constexpr std::string_view text = "Block\nBlock\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\n";
    EXPECT_EQ(rewrite(text, {}), std::string(text) + "  Damaged\n  {\n  }\n");
}

// Each misshaped block is followed by a good one, so the test shows both that the first gets no
// section and that it does not end the scan. The markers must stand on adjacent lines in the order
// threshold, deletion; even an empty line between them breaks the pair.
TEST(BlockRewriting, MisshapedBlocksAreLeftAndLaterBlocksStillVisited)
{
    constexpr std::string_view good = "Block\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\n";
    std::string const good_done = std::string(good) + "  Damaged\n  {\n  }\n";
    struct Case {
        std::string_view name;
        std::string_view misshaped;
    };
    constexpr Case cases[] = {
        { "no markers", "Block\n{\n  Mass = 1;\n}\n" },
        { "threshold missing", "Block\n{\n  DeleteAfterDeath = 1;\n}\n" },
        { "threshold after deletion", "Block\n{\n  DeleteAfterDeath = 1;\n  DamageThreshold = 1;\n}\n" },
        { "a line between the markers", "Block\n{\n  DamageThreshold = 1;\n  Mass = 1;\n  DeleteAfterDeath = 1;\n}\n" },
        { "an empty line between", "Block\n{\n  DamageThreshold = 1;\n\n  DeleteAfterDeath = 1;\n}\n" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const text = std::string(c.misshaped) + std::string(good);
        EXPECT_EQ(rewrite(text, {}), std::string(c.misshaped) + good_done);
    }
}

// The second text shows that ending the scan keeps what was done before: the first block has its
// section, and the unfinished one behind it is still copied out in full.
TEST(BlockRewriting, NoDeletionMarkerAfterAKeywordEndsTheScan)
{
    constexpr std::string_view texts[] = {
        "Block\n  DamageThreshold = 1;\n",
        "Block\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\nBlock\n  DamageThreshold = 1;\n",
    };
    EXPECT_EQ(rewrite(texts[0], {}), texts[0]);
    EXPECT_EQ(rewrite(texts[1], {}),
        "Block\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\n  Damaged\n  {\n  }\nBlock\n  DamageThreshold = 1;\n");
}

TEST(BlockRewriting, ManyKeywordsBeforeOneMarkerPairGiveOneSection)
{
    // Every keyword finds the same pair at the end; the first one takes it and the scan resumes
    // behind it, so the pair gets one section, not one per keyword. (That the scan stays linear
    // here is measured by the benchmark, not tested.)
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "Block\n{\n}\n";
    text += "Block\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\n";
    EXPECT_EQ(rewrite(text, {}), text + "  Damaged\n  {\n  }\n");
}

TEST(BlockRewriting, SectionWiderThanAnyBufferComesOutWhole)
{
    // Wide fillers go out in slices; the section must still be exactly the filler on every line.
    std::string const filler(70000, ' ');
    // The threshold line is not indented while the deletion line has 70000 spaces, so the two
    // markers need not share a width. The section has five lines, which makes 5 * 70000 + 31 =
    // 350031 bytes.
    std::string const text = "Block\n{\nDamageThreshold = 1;\n" + filler + "DeleteAfterDeath = 1;\n}\n";
    std::string const section
        = filler + "Damaged\n" + filler + "{\n" + filler + "  3 = 1;\n" + filler + "  17 = 1;\n" + filler + "}\n";
    std::string const expected
        = "Block\n{\nDamageThreshold = 1;\n" + filler + "DeleteAfterDeath = 1;\n" + section + "}\n";
    EXPECT_EQ(rewrite(text), expected);
}

namespace {

// Takes pieces until it has been handed `accepted` of them, then refuses.
class RefusingSink final : public TextSink {
public:
    // With 0 the very first piece is refused.
    explicit RefusingSink(int pieces_accepted)
        : accepted(pieces_accepted)
    {
    }

    bool write(std::string_view piece) override
    {
        // Counted before the decision, so a refused piece is included. After a refusal at the
        // first chance, offered is accepted + 1; a higher count means the pass went on regardless.
        ++offered;
        if (offered > accepted)
            return false;
        text.append(piece);
        return true;
    }

    int accepted;
    int offered { 0 };
    std::string text;
};

} // namespace

TEST(BlockRewriting, StreamedPiecesMakeTheSameTextAndARefusalStopsThePass)
{
    std::string const text = std::string(worked_example) + std::string(worked_example);
    std::vector<std::string> const entries { "3 = 1;", "17 = 1;" };
    // The limit only has to exceed the number of pieces, so that nothing is refused. Afterwards
    // all.offered is that number and sets the range of the loop below.
    RefusingSink all(1000);
    EXPECT_TRUE(rewrite_blocks(text, entries, all));
    // This sink overrides write() alone, so the texts agree only if pieces meant for
    // write_repeated() reach write() through the base class.
    EXPECT_EQ(all.text, rewrite(text));

    // Refuses at each piece in turn, from the first to the last, so that no place in the pass can
    // overlook the answer.
    for (int accepted = 0; accepted < all.offered; ++accepted) {
        SCOPED_TRACE(accepted);
        RefusingSink refusing(accepted);
        EXPECT_FALSE(rewrite_blocks(text, entries, refusing));
        EXPECT_EQ(refusing.offered, accepted + 1); // Nothing more is offered after a refusal.
        // What was accepted before the refusal must be an unbroken beginning of the full output.
        EXPECT_EQ(refusing.text, all.text.substr(0, refusing.text.size()));
    }
}

namespace {

// Notes every piece and how it came, and when the repeated ones were forgotten.
class RecordingSink final : public TextSink {
public:
    // The view is kept for its address, which shows whether two pieces came from the same memory.
    // The text is a copy, since the memory behind a view need not outlast the call.
    struct Piece {
        std::string_view view;
        std::string text;
        bool repeated;
    };

    bool write(std::string_view piece) override { return take(piece, false); }
    bool write_repeated(std::string_view piece) override { return take(piece, true); }
    void forget_repeated() noexcept override { forgotten_after.push_back(pieces.size()); }

    std::string whole() const
    {
        std::string text;
        for (auto const& piece : pieces)
            text += piece.text;
        return text;
    }

    std::vector<Piece> pieces;
    std::vector<std::size_t> forgotten_after; // How many pieces had come at each forget_repeated().
    // The largest possible value, so nothing is refused unless a test sets it.
    std::size_t refuse_from { static_cast<std::size_t>(-1) };

private:
    bool take(std::string_view piece, bool repeated)
    {
        // A refused piece is not recorded, so the count stays where it is and later pieces would
        // be refused too.
        if (pieces.size() >= refuse_from)
            return false;
        pieces.push_back({ piece, std::string(piece), repeated });
        return true;
    }
};

// Only a closing brace follows the markers, so a section is due in each such block.
std::string marked_block(std::string_view indentation)
{
    return "Block\n{\n" + std::string(indentation) + "DamageThreshold = 1;\n" + std::string(indentation)
        + "DeleteAfterDeath = 1;\n}\n";
}

} // namespace

TEST(BlockRewriting, EachCommonWidthOfSectionIsOneRepeatedPieceForgottenWhenTheCallReturns)
{
    std::string const wide(300, ' '); // Past the widths built once: it goes out line by line.
    // Widths 2, 4, 2, 300, 4, 2: the five narrow ones are expected as repeated pieces in that
    // order, and the wide one is missing from the repeated list.
    std::string const text = marked_block("  ") + marked_block("    ") + marked_block("  ") + marked_block(wide)
        + marked_block("    ") + marked_block("  ");
    std::vector<std::string> const entries { "3 = 1;", "17 = 1;" };
    RecordingSink sink;
    ASSERT_TRUE(rewrite_blocks(text, entries, sink));
    EXPECT_EQ(sink.whole(), rewrite(text));

    std::vector<std::string> repeated_texts;
    std::vector<char const*> places;
    for (auto const& piece : sink.pieces) {
        if (!piece.repeated)
            continue;
        repeated_texts.push_back(piece.text);
        // EXPECT_EQ on these pointers compares addresses, not characters, and that is the point:
        // equal text alone would not show that a section was built once and reused.
        places.push_back(piece.view.data());
    }
    std::string const narrow = "  Damaged\n  {\n    3 = 1;\n    17 = 1;\n  }\n";
    std::string const wider = "    Damaged\n    {\n      3 = 1;\n      17 = 1;\n    }\n";
    EXPECT_EQ(repeated_texts, (std::vector<std::string> { narrow, wider, narrow, wider, narrow }));
    // Each width from one place; the pieces are forgotten once, after the last piece.
    EXPECT_EQ(places[0], places[2]);
    EXPECT_EQ(places[0], places[4]);
    EXPECT_EQ(places[1], places[3]);
    EXPECT_EQ(sink.forgotten_after, std::vector<std::size_t> { sink.pieces.size() });

    // A rewriting that a refusal ends forgets them too.
    RecordingSink refusing;
    // Three pieces are taken and the fourth is refused, so the one call of forget_repeated() must
    // find three recorded.
    refusing.refuse_from = 3;
    EXPECT_FALSE(rewrite_blocks(text, entries, refusing));
    EXPECT_EQ(refusing.forgotten_after, std::vector<std::size_t> { 3 });
}
