#include "group_file/destroy_group_file.h"

#include "damage/block_rewriting.h"
#include "group_file/group_file.h"
#include "group_file/group_file_name.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace shatterwick {

namespace {

constexpr std::size_t megabyte = std::size_t { 1 } << 20;

// Passes the rewritten text on to the save a megabyte at most at a time, telling after each
// megabyte how far through the chosen file's text the rewriting has come. The rewriting hands the
// unchanged runs over as views of the text, which tells where it is; an inserted section leaves
// the place as it was.
class ReportingSink final : public TextSink {
public:
    ReportingSink(std::string_view chosen_text, TextSink& next, std::function<bool(std::size_t place)> report_place)
        : text(chosen_text)
        , save(next)
        , report(std::move(report_place))
    {
    }

    bool write(std::string_view piece) override
    {
        while (!piece.empty()) {
            std::string_view const part = piece.substr(0, megabyte);
            piece.remove_prefix(part.size());
            if (!save.write(part))
                return false;
            if (part.data() >= text.data() && part.data() + part.size() <= text.data() + text.size())
                place = static_cast<std::size_t>(part.data() + part.size() - text.data());
            passed_on += part.size();
            if (passed_on >= next_report) {
                next_report = passed_on + megabyte;
                if (!report(place))
                    return false;
            }
        }
        return true;
    }

private:
    std::string_view text;
    TextSink& save;
    std::function<bool(std::size_t place)> report;
    std::size_t place { 0 };
    std::size_t passed_on { 0 };
    std::size_t next_report { megabyte };
};

// Called in a handler of every exception: out of memory and a system that fails (a random source,
// a file) are a step's own failures. Anything else is a fault in the program, which a debug build
// lets through, to be seen where it happens; a release build ends the step as a failure.
void let_faults_through_in_debug_builds()
{
#if !defined(NDEBUG)
    try {
        throw;
    } catch (std::bad_alloc const&) {
    } catch (std::length_error const&) { // A size past what the library can allocate.
    } catch (std::runtime_error const&) { // std::system_error among them.
    }
#endif
}

} // namespace

DestroyOutcome destroy_group_file(QString const& chosen, int level, PatternDraw const& draw, DestroyProgress* progress)
{
    bool stopped = false;
    std::uint64_t file_size = 0;
    std::optional<std::string> group_text;
    try {
        group_text = read_group_file(chosen, [&](std::uint64_t read, std::uint64_t size) {
            file_size = std::max(size, read);
            stopped = progress && !progress->report_progress(read, 2 * file_size);
            return !stopped;
        });
    } catch (...) {
        let_faults_through_in_debug_builds();
        return DestroyOutcome::read_failed;
    }
    if (stopped)
        return DestroyOutcome::cancelled;
    if (!group_text)
        return DestroyOutcome::read_failed;

    // The save's place in the text, scaled to the file's size, so that the bar moves on evenly
    // from the reading to the saving.
    std::uint64_t saved = file_size;
    auto const report_save_place = [&](std::size_t place) {
        if (!group_text->empty())
            saved = file_size
                + static_cast<std::uint64_t>(static_cast<double>(place) / static_cast<double>(group_text->size())
                    * static_cast<double>(file_size));
        stopped = progress && !progress->report_progress(saved, 2 * file_size);
        return !stopped;
    };
    // A wait for another program to let go of a file is report_place in short steps, so that a window
    // showing the progress keeps answering.
    auto const pause = [&](std::chrono::milliseconds wait) {
        auto const end = std::chrono::steady_clock::now() + wait;
        for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
            if (progress && !progress->report_progress(saved, 2 * file_size)) {
                stopped = true;
                return false;
            }
            std::this_thread::sleep_for(
                std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(20)));
        }
        return true;
    };

    // The draw has no box of its own: if it fails, no output can be made, which is the save's.
    try {
        auto const pattern = draw ? draw(level) : make_damage_pattern(level);
        auto const file_name_destroyed = QString::fromStdU16String(destroyed_file_name(chosen.toStdU16String()));
        // The rewritten text goes to the file as it is made; it is never held whole.
        GroupFileSave save(file_name_destroyed, chosen);
        ReportingSink reporting(*group_text, save, report_save_place);
        if (rewrite_blocks(*group_text, pattern.damaged, reporting) && save.commit(pause))
            return DestroyOutcome::created;
    } catch (...) {
        let_faults_through_in_debug_builds();
    }
    return stopped ? DestroyOutcome::cancelled : DestroyOutcome::save_failed;
}

} // namespace shatterwick
