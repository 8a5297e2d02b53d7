// Byte pool: get and give back the chunk sizes the TCP channel uses.
#include <benchmark/benchmark.h>

#include <vector>

#include "network/BytesAllocator.h"

using Network::ByteChunk;
using Network::BytesAllocator;

static void BM_GetReturnFrameSized(benchmark::State& state) {
    const int32_t len = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        ByteChunk c = BytesAllocator::Get(len);
        benchmark::DoNotOptimize(c.data());
        c.Dispose();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetReturnFrameSized)->Arg(38)->Arg(1024)->Arg(5000);

// Many chunks held at once and returned out of order, as frames queued and acknowledged are.
static void BM_GetReturnInterleaved(benchmark::State& state) {
    std::vector<ByteChunk> held(64);
    size_t i = 0;
    for (auto _ : state) {
        held[i % held.size()] = BytesAllocator::Get(static_cast<int32_t>(38 + (i * 97) % 900));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetReturnInterleaved);

static void BM_GetReturnContended(benchmark::State& state) {
    for (auto _ : state) {
        ByteChunk c = BytesAllocator::Get(512);
        benchmark::DoNotOptimize(c.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetReturnContended)->Threads(1)->Threads(4);

BENCHMARK_MAIN();
