// Times the whole file side of one Destroy run, destroy_group_file as the window's action calls it
// (read, decode, draw, rewrite, encode and the atomic save), against the floor a Destroy cannot
// beat: a plain atomic copy of the same sizes. Realistic group texts of 64 MB and 200 MB.

#include "damage/block_rewriting.h"
#include "damage/damage_pattern.h"
#include "group_file/destroy_group_file.h"

#include "group_texts.h"
#include "longest_silence.h"
#include "peak_memory.h"
#include "plain_atomic_copy.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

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

// One input file of each size, made once; only the one being measured stays on disk.
Files& files(std::size_t megabytes)
{
    static std::map<std::size_t, std::unique_ptr<Files>> made;
    auto& f = made[megabytes];
    if (!f) {
        f = std::make_unique<Files>();
        std::string const text = bench::realistic_group_text(megabytes * megabyte);
        QFile input(f->input);
        if (input.open(QIODevice::WriteOnly))
            input.write(text.data(), static_cast<qint64>(text.size()));
        f->input_size = text.size();
        f->output_size = rewrite_blocks(text, make_damage_pattern(100).damaged).size();
    }
    return *f;
}

double longest_silence_ms = 0;

// The window's own file step, as "Destroy!" runs it, with the progress it tells the window.
bool destroy_once(Files const& f)
{
    bench::LongestSilence silence;
    bool const created = destroy_group_file(f.input, 100, {}, &silence) == DestroyOutcome::created;
    longest_silence_ms = std::max(longest_silence_ms, silence.milliseconds());
    return created;
}

bool plain_atomic_copy_once(Files const& f)
{
    return bench::plain_atomic_copy(f.input, f.output, f.output_size);
}

void report(benchmark::State& state, bool (*run)(Files const&))
{
    Files const& f = files(static_cast<std::size_t>(state.range(0)));
    longest_silence_ms = 0;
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
}

void PlainAtomicCopy(benchmark::State& state)
{
    report(state, plain_atomic_copy_once);
}
void DestroyPipeline(benchmark::State& state)
{
    report(state, destroy_once);
}

} // namespace

BENCHMARK(PlainAtomicCopy)->Arg(64)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DestroyPipeline)->Arg(64)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
