// Times the whole file side of one Destroy run, destroy_group_file as the window's action calls it
// (read, decode, draw, rewrite, encode and the atomic save), against the floor a Destroy cannot
// beat: a plain atomic copy of the same sizes. Realistic group texts of 64 MB and 200 MB, and at
// 200 MB small named blocks with accented names and comments, in the user's codeset (run it under
// LC_ALL=en_US.CP1252 and a UTF-8 locale).

#include "damage/block_rewriting.h"
#include "damage/damage_pattern.h"
#include "group_file/destroy_group_file.h"
#include "group_text/group_text.h"

#include "group_texts.h"
#include "late_cancel.h"
#include "longest_silence.h"
#include "peak_memory.h"
#include "plain_atomic_copy.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

using namespace shatterwick;

constexpr std::size_t megabyte = 1024 * 1024;

struct Files {
    QTemporaryDir folder;
    QString input = folder.filePath("bench.group");
    QString output = folder.filePath("bench_destroyed.Group");
    std::size_t input_size { 0 };
    std::size_t output_size { 0 };
};

enum class Text { realistic, small_named_blocks };

// One input file of each size and text, made once in the user's codeset; only the one being
// measured stays on disk.
Files& files(std::size_t megabytes, Text kind)
{
    static std::map<std::pair<std::size_t, Text>, std::unique_ptr<Files>> made;
    auto& f = made[{ megabytes, kind }];
    if (!f) {
        f = std::make_unique<Files>();
        std::string const text = kind == Text::realistic ? bench::realistic_group_text(megabytes * megabyte)
                                                         : bench::small_named_blocks(megabytes * megabyte);
        std::string const bytes = encode_group_text(text).value_or(std::string());
        QFile input(f->input);
        if (input.open(QIODevice::WriteOnly))
            input.write(bytes.data(), static_cast<qint64>(bytes.size()));
        f->input_size = bytes.size();
        f->output_size
            = encode_group_text(rewrite_blocks(text, make_damage_pattern(100).damaged)).value_or(std::string()).size();
    }
    return *f;
}

// The window's own file step, as "Destroy!" runs it, with a probe in the window's place: whether
// the run ended as expected, and the probe's figure kept in `largest`, the largest of a
// benchmark's runs.
template <class Probe, auto figure> bool destroy_with(Files const& f, DestroyOutcome expected, double& largest)
{
    Probe probe;
    bool const as_expected = destroy_group_file(f.input, 100, {}, &probe) == expected;
    largest = std::max(largest, (probe.*figure)());
    return as_expected;
}

// The longest the window would go without answering, in milliseconds.
double longest_silence_ms = 0;

bool destroy_once(Files const& f)
{
    return destroy_with<bench::LongestSilence, &bench::LongestSilence::milliseconds>(
        f, DestroyOutcome::created, longest_silence_ms);
}

bool plain_atomic_copy_once(Files const& f)
{
    return bench::plain_atomic_copy(f.input, f.output, f.output_size);
}

// How long from a late Cancel to the end of the run, in milliseconds.
double cancel_ms = 0;

bool cancel_once(Files const& f)
{
    return destroy_with<bench::LateCancel, &bench::LateCancel::milliseconds_since_the_stop>(
        f, DestroyOutcome::cancelled, cancel_ms);
}

void report(benchmark::State& state, bool (*run)(Files const&))
{
    Files const& f = files(static_cast<std::size_t>(state.range(0)), static_cast<Text>(state.range(1)));
    longest_silence_ms = 0;
    cancel_ms = 0;
    for (auto _ : state) {
        if (!run(f))
            state.SkipWithError("a file step failed");
    }
    auto const added = bench::peak_memory_added_by([&] { run(f); });
    state.counters["input_MB"] = static_cast<double>(f.input_size) / megabyte;
    state.counters["output_MB"] = static_cast<double>(f.output_size) / megabyte;
    // The goal: at most 1.2 × the input + 64 MiB, whatever the output's size.
    state.counters["peak_per_input"] = static_cast<double>(added) / static_cast<double>(f.input_size);
    state.counters["peak_MB"] = static_cast<double>(added) / megabyte;
    // The goal: the window answers at least every 250 ms (a Destroy only; the copy tells nothing).
    state.counters["silence_ms"] = longest_silence_ms;
    if (run == cancel_once)
        state.counters["cancel_ms"] = cancel_ms;
}

void PlainAtomicCopy(benchmark::State& state)
{
    report(state, plain_atomic_copy_once);
}
void DestroyPipeline(benchmark::State& state)
{
    report(state, destroy_once);
}
void DestroyCancelledLate(benchmark::State& state)
{
    report(state, cancel_once);
}

// Arguments: megabytes, then the text (0 realistic, 1 small named blocks).
void sizes_and_texts(benchmark::internal::Benchmark* run)
{
    run->ArgNames({ "MB", "text" })
        ->Args({ 64, 0 })
        ->Args({ 200, 0 })
        ->Args({ 200, 1 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace

BENCHMARK(PlainAtomicCopy)->Apply(sizes_and_texts);
BENCHMARK(DestroyPipeline)->Apply(sizes_and_texts);
BENCHMARK(DestroyCancelledLate)->Apply(sizes_and_texts);
