// Times the whole file side of one Destroy run (read, decode, rewrite, encode and save, the rewritten
// text streamed into the atomic save as the window's action does) against the floor a Destroy
// cannot beat: a plain atomic copy that reads the input whole and writes the output's number of
// bytes through the same atomic save. Realistic group texts of 64 MB and 200 MB.

#include "damage/block_rewriting.h"
#include "damage/damage_pattern.h"
#include "group_file/group_file.h"

#include "group_texts.h"
#include "peak_memory.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

bool destroy_once(Files const& f)
{
    auto const text = read_group_file(f.input);
    if (!text)
        return false;
    auto const pattern = make_damage_pattern(100);
    GroupFileSave save(f.output, f.input);
    return rewrite_blocks(*text, pattern.damaged, save) && save.commit();
}

bool plain_atomic_copy_once(Files const& f)
{
    QFile input(f.input);
    if (!input.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    QByteArray const bytes = input.readAll();
    QSaveFile output(f.output);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // The output's size in slices of the same length as the save's own.
    QByteArray const slice(static_cast<qsizetype>(megabyte), 'x');
    for (std::size_t left = f.output_size; left > 0;) {
        auto const size = static_cast<qint64>(std::min<std::size_t>(left, megabyte));
        if (output.write(slice.constData(), size) != size)
            return false;
        left -= static_cast<std::size_t>(size);
    }
    return output.commit();
}

void report(benchmark::State& state, bool (*run)(Files const&))
{
    Files const& f = files(static_cast<std::size_t>(state.range(0)));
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
