// Times the whole file side of one Destroy run on a 64 MB group file (read, decode, rewrite,
// encode, save) against a plain copy of the same sizes: the input read whole, the output's
// number of bytes written.

#include "damage/block_rewriting.h"
#include "damage/damage_pattern.h"
#include "group_file/group_file.h"

#include "group_texts.h"
#include "peak_memory.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

Files& files()
{
    static Files* const made = [] {
        auto* f = new Files;
        std::string const text = bench::realistic_group_text(64 * megabyte);
        QFile input(f->input);
        if (input.open(QIODevice::WriteOnly))
            input.write(text.data(), static_cast<qint64>(text.size()));
        f->input_size = text.size();
        f->output_size = rewrite_blocks(text, make_damage_pattern(100).damaged).size();
        return f;
    }();
    return *made;
}

bool destroy_once()
{
    auto const text = read_group_file(files().input);
    if (!text)
        return false;
    auto const pattern = make_damage_pattern(100);
    return write_group_file(files().output, rewrite_blocks(*text, pattern.damaged));
}

template <typename Output> bool plain_copy_once()
{
    QFile input(files().input);
    if (!input.open(QIODevice::ReadOnly))
        return false;
    QByteArray const bytes = input.readAll();
    QByteArray const out(static_cast<qsizetype>(files().output_size), 'x');
    Output output(files().output);
    if (!output.open(QIODevice::WriteOnly))
        return false;
    bool const written = output.write(out) == out.size();
    if constexpr (std::is_same_v<Output, QSaveFile>)
        return written && output.commit();
    else
        return written;
}

void report(benchmark::State& state, bool (*run)())
{
    for (auto _ : state) {
        if (!run())
            state.SkipWithError("a file step failed");
    }
    auto const added = bench::peak_memory_added_by([run] { run(); });
    double const in_out = static_cast<double>(files().input_size + files().output_size);
    state.counters["input_MB"] = static_cast<double>(files().input_size) / megabyte;
    state.counters["output_MB"] = static_cast<double>(files().output_size) / megabyte;
    state.counters["peak_ratio"] = static_cast<double>(added) / in_out;
}

void PlainCopy(benchmark::State& state)
{
    report(state, plain_copy_once<QFile>);
}
void PlainCopyAtomicSave(benchmark::State& state)
{
    report(state, plain_copy_once<QSaveFile>);
}
void DestroyPipeline(benchmark::State& state)
{
    report(state, destroy_once);
}

} // namespace

BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainCopyAtomicSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DestroyPipeline)->Unit(benchmark::kMillisecond)->UseRealTime();
