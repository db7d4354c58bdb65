#include "damage/block_rewriting.h"

#include "group_text/utf8.h"
#include "group_text/word_scan.h"

#include <array>
#include <cstddef>
#include <vector>

namespace shatterwick {

namespace {

constexpr std::string_view block_keyword = "Block\n";
constexpr std::string_view threshold_marker = "DamageThreshold = 1;\n";
constexpr std::string_view deletion_marker = "DeleteAfterDeath = 1;\n";
constexpr std::string_view damaged_heading = "Damaged";

constexpr auto npos = std::string_view::npos;
constexpr std::size_t longest_stretch_held = std::size_t { 1 } << 20;

std::size_t count_code_points(std::string_view text)
{
    std::size_t count = 0;
    for (char c : text)
        count += is_continuation_byte(c) ? 0u : 1u;
    return count;
}

// Byte position `code_points` characters after `from`, or npos if the text ends first.
std::size_t advance_code_points(std::string_view text, std::size_t from, std::size_t code_points)
{
    std::size_t pos = from;
    for (std::size_t i = 0; i < code_points; ++i) {
        if (pos >= text.size())
            return npos;
        ++pos;
        while (pos < text.size() && is_continuation_byte(text[pos]))
            ++pos;
    }
    return pos;
}

struct MarkerPositions {
    std::size_t threshold; // First threshold marker line at or after the asked position, or npos.
    std::size_t deletion; // First deletion marker line at or after it, or npos.
};

// Finds the first marker line of each kind at or after a position that only ever moves forward.
// Both lines begin with 'D', so one walk over the text's 'D's finds the two together, and an answer
// still ahead of the next position asked for is kept: text that lies between that position and a
// marker already found is never searched again, which keeps a scan over many keywords linear.
class MarkerSearch {
public:
    explicit MarkerSearch(std::string_view searched_text)
        : text(searched_text)
    {
    }

    MarkerPositions first_at_or_after(std::size_t from)
    {
        bool const need_threshold = !still_first(found.threshold, from);
        bool const need_deletion = !still_first(found.deletion, from);
        if (need_threshold || need_deletion)
            walk(from, need_threshold, need_deletion);
        walked = true;
        return found;
    }

private:
    // An answer holds for a later position if it lies at or after it; "none" holds for good.
    bool still_first(std::size_t position, std::size_t from) const
    {
        return walked && (position == npos || position >= from);
    }

    void walk(std::size_t from, bool need_threshold, bool need_deletion)
    {
        if (need_threshold)
            found.threshold = npos;
        if (need_deletion)
            found.deletion = npos;
        std::size_t pos = from;
        while ((need_threshold || need_deletion) && (pos = detail::find_byte(text, 'D', pos)) != npos) {
            std::string_view const rest = text.substr(pos);
            if (need_threshold && rest.starts_with(threshold_marker)) {
                found.threshold = pos;
                need_threshold = false;
            } else if (need_deletion && rest.starts_with(deletion_marker)) {
                found.deletion = pos;
                need_deletion = false;
            }
            ++pos;
        }
    }

    std::string_view text;
    MarkerPositions found { npos, npos };
    bool walked { false };
};

// Hands the Damaged sections of one call to a sink. The sections differ only in their filler,
// so each common width is built once and goes out in one piece; a wider one goes out line by line,
// its filler in slices of a fixed run of spaces, so that no section is ever built whole. Every
// piece stays valid while the writer and the entries live.
class SectionWriter {
public:
    explicit SectionWriter(std::span<const std::string> entries)
        : damaged(entries)
    {
    }

    // Writes the section whose filler is `no_spaces` spaces wide.
    bool write(TextSink& sink, std::size_t no_spaces)
    {
        if (no_spaces >= cached_widths)
            return write_line_by_line(sink, no_spaces);
        if (by_width[no_spaces].empty())
            by_width[no_spaces] = build(no_spaces);
        return sink.write_repeated(by_width[no_spaces]);
    }

private:
    static constexpr std::size_t cached_widths = 256;

    std::string build(std::size_t no_spaces) const
    {
        std::string const filler(no_spaces, ' ');
        std::string section;
        section.append(filler).append(damaged_heading).append("\n");
        section.append(filler).append("{\n");
        for (auto const& entry : damaged)
            section.append(filler).append("  ").append(entry).append("\n");
        section.append(filler).append("}\n");
        return section;
    }

    bool write_line_by_line(TextSink& sink, std::size_t no_spaces) const
    {
        auto line = [&](std::string_view head, std::string_view tail) {
            return write_filler(sink, no_spaces) && sink.write(head) && sink.write(tail) && sink.write("\n");
        };
        if (!line(damaged_heading, {}) || !line("{", {}))
            return false;
        for (auto const& entry : damaged)
            if (!line("  ", entry))
                return false;
        return line("}", {});
    }

    static bool write_filler(TextSink& sink, std::size_t no_spaces)
    {
        static std::string const spaces(64 * 1024, ' ');
        for (std::size_t left = no_spaces; left > 0;) {
            std::size_t const slice = left < spaces.size() ? left : spaces.size();
            if (!sink.write(std::string_view(spaces).substr(0, slice)))
                return false;
            left -= slice;
        }
        return true;
    }

    std::span<const std::string> damaged;
    // Never moved, so a piece handed over stays valid for as long as the writer lives.
    std::array<std::string, cached_widths> by_width;
};

// Keeps the pieces of a rewriting, which all point into the argument, the entries or the section
// writer, so that the whole text can be built in one buffer of its final size.
class PieceList final : public TextSink {
public:
    bool write(std::string_view piece) override
    {
        pieces.push_back(piece);
        length += piece.size();
        return true;
    }

    std::vector<std::string_view> pieces;
    std::size_t length { 0 };
};

// Sections are never part of the scanned text: the scan resumes behind each insertion point,
// which is where the inserted text ends, so the argument is copied out as the scan passes it.
bool rewrite_pass(std::string_view text, SectionWriter& sections, TextSink& sink)
{
    MarkerSearch markers(text);
    // Whether a line end separates a given marker pair; many keywords can share one pair.
    std::size_t checked_threshold = npos;
    std::size_t checked_deletion = npos;
    bool pair_adjacent = false;

    std::size_t copied = 0; // The argument before this position has gone to the sink.
    std::size_t scan = 0;
    while (true) {
        // A long stretch without a section still goes out a megabyte or so at a time, so that the
        // sink hears from the rewriting while it scans.
        if (scan - copied >= longest_stretch_held) {
            if (!sink.write(text.substr(copied, scan - copied)))
                return false;
            copied = scan;
        }
        std::size_t const p0 = text.find(block_keyword, scan);
        if (p0 == npos)
            break;
        auto const [p1, p2] = markers.first_at_or_after(p0);
        if (p2 == npos)
            break; // No block from here on has a place for a section.

        if (p1 != checked_threshold || p2 != checked_deletion) {
            checked_threshold = p1;
            checked_deletion = p2;
            pair_adjacent = p1 != npos && p1 < p2
                && text.substr(p1 + threshold_marker.size(), p2 - p1 - threshold_marker.size()).find('\n') == npos;
        }
        if (!pair_adjacent) {
            // Not a block of the expected shape: leave it and visit the keywords behind it.
            scan = p0 + block_keyword.size();
            continue;
        }

        // How many spaces the filler has (a count, not a flag): the characters of the deletion
        // marker line's indentation.
        std::size_t const indent_start = p1 + threshold_marker.size();
        std::size_t const no_spaces = count_code_points(text.substr(indent_start, p2 - indent_start));
        std::size_t const insertion_point = p2 + deletion_marker.size();

        std::size_t const tested = advance_code_points(text, insertion_point, no_spaces);
        bool const already_damaged = tested != npos && text.substr(tested, damaged_heading.size()) == damaged_heading;
        if (!already_damaged) {
            if (!sink.write(text.substr(copied, insertion_point - copied)) || !sections.write(sink, no_spaces))
                return false;
            copied = insertion_point;
        }
        scan = insertion_point;
    }
    return copied == text.size() || sink.write(text.substr(copied));
}

} // namespace

namespace {

// The sections handed over as repeated pieces live in the writer: the sink hears that they are gone
// as the writer goes, an exception included.
class RepeatedSections {
public:
    RepeatedSections(std::span<const std::string> damaged, TextSink& sink)
        : writer(damaged)
        , told(sink)
    {
    }
    ~RepeatedSections() { told.forget_repeated(); }
    RepeatedSections(RepeatedSections const&) = delete;
    RepeatedSections& operator=(RepeatedSections const&) = delete;

    SectionWriter writer;

private:
    TextSink& told;
};

} // namespace

bool rewrite_blocks(std::string_view group_text, std::span<const std::string> damaged, TextSink& sink)
{
    RepeatedSections sections(damaged, sink);
    return rewrite_pass(group_text, sections.writer, sink);
}

std::string rewrite_blocks(std::string_view group_text, std::span<const std::string> damaged)
{
    SectionWriter sections(damaged);
    PieceList list;
    (void)rewrite_pass(group_text, sections, list);
    std::string result;
    result.reserve(list.length);
    for (std::string_view piece : list.pieces)
        result.append(piece);
    return result;
}

} // namespace shatterwick
