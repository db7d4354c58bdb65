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

// How far a run has come, as its DestroyProgress hears it: the reading counts the first half of
// the way and the saving the second, each as many steps as the chosen file has bytes, so that the
// bar moves on evenly from the one to the other. Keeps a stop, so that the run can tell a Cancel
// from a failure.
class RunProgress {
public:
    explicit RunProgress(DestroyProgress* watcher)
        : listener(watcher)
    {
    }

    // After a slice read: the bytes read so far, of the file's size as the system gave it.
    bool reading(std::uint64_t read, std::uint64_t size)
    {
        file_size = std::max(size, read);
        saved = file_size;
        return tell(read);
    }
    // The save has come to `place` in the text of `text_size` characters.
    bool saving(std::size_t place, std::size_t text_size)
    {
        if (text_size > 0)
            saved = file_size
                + static_cast<std::uint64_t>(
                    static_cast<double>(place) / static_cast<double>(text_size) * static_cast<double>(file_size));
        return tell(saved);
    }
    // The save waits where it stands.
    bool waiting() { return tell(saved); }
    // The save is given up: the watcher hears where it stood, and a stop now changes nothing, so
    // that a failed save is not taken for a cancelled one.
    void giving_up()
    {
        if (listener)
            (void)listener->report_progress(saved, 2 * file_size);
    }

    [[nodiscard]] bool stopped() const { return stop; }

private:
    bool tell(std::uint64_t done)
    {
        stop = listener && !listener->report_progress(done, 2 * file_size);
        return !stop;
    }

    DestroyProgress* listener; // Not owned; none for a run that nobody watches.
    std::uint64_t file_size { 0 };
    std::uint64_t saved { 0 };
    bool stop { false };
};

// Passes the rewritten text on to the save a megabyte at most at a time, telling the run's
// progress after each megabyte how far through the chosen file's text the rewriting has come. The
// rewriting hands the unchanged runs over as views of the text, which tells where it is; an
// inserted section leaves the place as it was.
class ReportingSink final : public TextSink {
public:
    ReportingSink(std::string_view chosen_text, TextSink& next, RunProgress& run)
        : text(chosen_text)
        , save(next)
        , progress(run)
    {
    }

    bool write(std::string_view piece) override
    {
        while (!piece.empty()) {
            std::string_view const part = piece.substr(0, megabyte);
            piece.remove_prefix(part.size());
            if (!save.write(part) || !passed(part))
                return false;
        }
        return true;
    }

    // A repeated piece goes on whole, as the same piece every time, so that the save can keep it.
    bool write_repeated(std::string_view piece) override
    {
        if (piece.size() > megabyte)
            return write(piece);
        return save.write_repeated(piece) && passed(piece);
    }
    void forget_repeated() noexcept override { save.forget_repeated(); }

private:
    // Notes where the rewriting stands after `part`, and tells it every megabyte.
    bool passed(std::string_view part)
    {
        if (part.data() >= text.data() && part.data() + part.size() <= text.data() + text.size())
            place = static_cast<std::size_t>(part.data() + part.size() - text.data());
        passed_on += part.size();
        if (passed_on >= next_report) {
            next_report = passed_on + megabyte;
            if (!progress.saving(place, text.size()))
                return false;
        }
        return true;
    }

    std::string_view text;
    TextSink& save;
    RunProgress& progress;
    std::size_t place { 0 };
    std::size_t passed_on { 0 };
    std::size_t next_report { megabyte };
};

// The save's wait for another program to let go of a file, in short steps that each tell the
// progress where the save stands, so that a window showing it keeps answering; false if stopped.
bool wait_for_a_held_file(RunProgress& progress, std::chrono::milliseconds pause)
{
    constexpr auto step = std::chrono::milliseconds(20);
    auto const end = std::chrono::steady_clock::now() + pause;
    for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
        if (!progress.waiting())
            return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now, step));
    }
    return true;
}

// Runs one step of a run: true if it worked, false if it failed or threw. This is the rule for
// exceptions in a Destroy: running out of memory (std::bad_alloc, and std::length_error for a size
// past what the library can allocate) and a system that fails (std::runtime_error, std::system_error
// among them: a random source, a file) are the step's own failure, which ends the run with that
// step's outcome as any other failure of it does. Anything else is a fault in the program: a debug
// build lets it through, to be seen where it happens; a release build ends the step as failed too.
template <typename Step> bool run_step_catching_failures_and_release_build_faults(Step const& step)
{
    try {
        return step();
    } catch (std::bad_alloc const&) {
    } catch (std::length_error const&) {
    } catch (std::runtime_error const&) {
    } catch (...) {
#if !defined(NDEBUG)
        throw;
#endif
    }
    return false;
}

} // namespace

// The steps of a run as docs/design.md lists them ("A Destroy run, step by step").
DestroyOutcome destroy_group_file(QString const& chosen, int level, PatternDraw const& draw, DestroyProgress* listener)
{
    RunProgress progress(listener);
    // 1. Read.
    std::optional<std::string> group_text;
    bool const read = run_step_catching_failures_and_release_build_faults([&] {
        group_text = read_group_file(
            chosen, [&](std::uint64_t done, std::uint64_t size) { return progress.reading(done, size); });
        return true; // What was read is told below: a stop, or no text.
    });
    if (!read)
        return DestroyOutcome::read_failed;
    if (progress.stopped())
        return DestroyOutcome::cancelled;
    if (!group_text)
        return DestroyOutcome::read_failed;

    // The draw has no box of its own: if it fails, no output can be made, which is the save's.
    bool const created = run_step_catching_failures_and_release_build_faults([&] {
        // 2. Draw.
        auto const pattern = draw ? draw(level) : make_damage_pattern(level);
        // 3. Name.
        auto const file_name_destroyed = QString::fromStdU16String(destroyed_file_name(chosen.toStdU16String()));
        // 4. Guard.
        GroupFileSave save(file_name_destroyed);
        if (save.refuse_if_it_replaces(chosen))
            return false;
        // 5. Rewrite and save together: the rewritten text goes to the file as it is made, never
        // held whole.
        ReportingSink reporting(*group_text, save, progress);
        if (!rewrite_blocks(*group_text, pattern.damaged, reporting)) {
            // A stop late in a large save leaves much to free, which the window waits through.
            save.abandon([&] { progress.giving_up(); });
            return false;
        }
        // 6. Commit.
        return save.commit([&](std::chrono::milliseconds pause) { return wait_for_a_held_file(progress, pause); });
    });
    if (created)
        return DestroyOutcome::created;
    return progress.stopped() ? DestroyOutcome::cancelled : DestroyOutcome::save_failed;
}

} // namespace shatterwick
