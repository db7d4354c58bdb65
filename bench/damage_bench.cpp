// Times rewrite_blocks on large generated texts against a plain memcpy of the output's size,
// and shows that the shapes which could make the scan quadratic grow linearly instead.

#include "damage/block_rewriting.h"
#include "damage/damage_pattern.h"

#include "group_texts.h"
#include "peak_memory.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace shatterwick;

constexpr std::size_t megabyte = 1024 * 1024;

std::vector<std::string> const& all_entries()
{
    static auto const entries = make_damage_pattern(100).damaged;
    return entries;
}

std::string const& realistic_text()
{
    static auto const text = bench::realistic_group_text(64 * megabyte);
    return text;
}

std::size_t realistic_output_size()
{
    static auto const size = rewrite_blocks(realistic_text(), all_entries()).size();
    return size;
}

void set_bytes_processed(benchmark::State& state, std::size_t bytes_per_iteration)
{
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes_per_iteration));
}

// Peak memory of one call as a multiple of (input + output); the input is already resident.
void report_peak_memory(benchmark::State& state, std::string const& text)
{
    std::size_t output_size = 0;
    auto const added = bench::peak_memory_added_by([&] { output_size = rewrite_blocks(text, all_entries()).size(); });
    state.counters["input_MB"] = static_cast<double>(text.size()) / megabyte;
    state.counters["output_MB"] = static_cast<double>(output_size) / megabyte;
    state.counters["peak_ratio"]
        = static_cast<double>(text.size() + added) / static_cast<double>(text.size() + output_size);
}

void rewrite_and_report(benchmark::State& state, std::string const& text)
{
    for (auto _ : state) {
        auto result = rewrite_blocks(text, all_entries());
        benchmark::DoNotOptimize(result.data());
    }
    set_bytes_processed(state, text.size());
    report_peak_memory(state, text);
}

// The yardstick: copying the output's size into a freshly allocated buffer, as building a new
// string must, and into one that is already mapped.
void MemcpyOutputSizeFresh(benchmark::State& state)
{
    std::string const source(realistic_output_size(), 'x');
    for (auto _ : state) {
        auto target = std::make_unique_for_overwrite<char[]>(source.size());
        std::memcpy(target.get(), source.data(), source.size());
        benchmark::DoNotOptimize(target.get());
    }
    set_bytes_processed(state, source.size());
}

void MemcpyOutputSizeWarm(benchmark::State& state)
{
    std::string const source(realistic_output_size(), 'x');
    std::string target(source.size(), 'y');
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    set_bytes_processed(state, source.size());
}

void RewriteRealistic64MB(benchmark::State& state)
{
    rewrite_and_report(state, realistic_text());
}

template <std::string (*make_text)(std::size_t)> void RewritePathological(benchmark::State& state)
{
    auto const text = make_text(static_cast<std::size_t>(state.range(0)) * megabyte);
    rewrite_and_report(state, text);
}

// One block indented by half a megabyte: its one section is 131 times that wide.
void RewriteHugeIndentation(benchmark::State& state)
{
    auto const text = bench::hugely_indented_block(512 * 1024);
    rewrite_and_report(state, text);
}

// The streamed form, as the save uses it: the pieces pass through a buffer of one megabyte.
class SliceSink final : public TextSink {
public:
    bool write(std::string_view piece) override
    {
        if (buffer.size() + piece.size() > slice)
            buffer.clear();
        buffer.append(piece.substr(0, slice));
        benchmark::DoNotOptimize(buffer.data());
        return true;
    }

private:
    static constexpr std::size_t slice = megabyte;
    std::string buffer = std::string(slice, ' ');
};

void RewriteRealistic64MBStreamed(benchmark::State& state)
{
    for (auto _ : state) {
        SliceSink sink;
        benchmark::DoNotOptimize(rewrite_blocks(realistic_text(), all_entries(), sink));
    }
    set_bytes_processed(state, realistic_text().size());
}

} // namespace

BENCHMARK(MemcpyOutputSizeFresh)->Unit(benchmark::kMillisecond);
BENCHMARK(MemcpyOutputSizeWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(RewriteRealistic64MB)->Unit(benchmark::kMillisecond);
BENCHMARK(RewriteRealistic64MBStreamed)->Unit(benchmark::kMillisecond);
BENCHMARK(RewriteHugeIndentation)->Unit(benchmark::kMillisecond);
BENCHMARK(RewritePathological<bench::keywords_without_markers>)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(RewritePathological<bench::keywords_before_lone_deletion_marker>)
    ->Arg(64)
    ->Arg(128)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RewritePathological<bench::one_huge_block>)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(RewritePathological<bench::markers_far_apart>)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);
