// The benchmarks' entry point: Google Benchmark's own, after our --warm_heap switch.

#include "heap_mode.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    shatterwick::bench::apply_heap_mode(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
