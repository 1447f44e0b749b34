// CEntitysActionQueue_bench.cpp: compaction of a queue as posting a whole drawing fills it
// (20,000 handles, each appended and then modified: 40,000 entries), timed against one plain
// pass over the same entries (each copied into a new queue) in the same iterations. The
// counter x_one_pass is the ratio of the two.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "plugin/CEntitysActionQueue.h"

namespace {

constexpr int kHandles = 20000;

void FillPostedDrawing(CEntitysActionQueue& q)
{
    char handle[16];
    for (int action : {kEntityAppended, kEntityModified}) {
        for (int i = 0; i < kHandles; ++i) {
            std::snprintf(handle, sizeof handle, "%X", 0x100 + i);
            q.Push(handle, action);
        }
    }
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CompactPostedDrawing(benchmark::State& state)
{
    CEntitysActionQueue full;
    FillPostedDrawing(full);
    double compact = 0, onePass = 0;
    for (auto _ : state) {
        CEntitysActionQueue q;
        q.Copy(full);
        auto start = std::chrono::steady_clock::now();
        INT_PTR n = q.Compact();
        const double took = Seconds(start);
        compact += took;
        state.SetIterationTime(took);
        if (n != kHandles) {
            state.SkipWithError("compaction left the wrong number of entries");
            return;
        }
        start = std::chrono::steady_clock::now();
        CEntitysActionQueue copy;
        for (INT_PTR i = 0; i < full.GetSize(); ++i)
            copy.Add(full[i]);
        benchmark::DoNotOptimize(copy.GetSize());
        onePass += Seconds(start);
    }
    if (state.iterations() == 0 || onePass <= 0)
        return;
    const double iterations = static_cast<double>(state.iterations());
    state.counters["one_pass_ms"] = onePass * 1e3 / iterations;
    state.counters["entries"] = 2.0 * kHandles;
    state.counters["x_one_pass"] = compact / onePass;
}

} // namespace

BENCHMARK(BM_CompactPostedDrawing)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
