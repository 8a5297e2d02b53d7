// Byte pool: get and give back the chunk sizes the TCP channel uses, and the pool's size after long
// interleaved runs of the channel's patterns next to the most bytes held at once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "network/BytesAllocator.h"
#include "network/TcpStreamCoDec.h"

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
        held[(i * 2654435761u) % held.size()] = BytesAllocator::Get(static_cast<int32_t>(38 + (i * 97) % 900));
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

// 100 MB of 298-byte frames cut from 1,024-byte receives by the codec, then a million gets and
// returns over 64 live chunks. Reports the pool's size over the peak of bytes held at once.
static void BM_PoolSizeAfterLongRun(benchmark::State& state) {
    for (auto _ : state) {
        BytesAllocator::Reset();
        int64_t peak = 0;
        std::string frame(298, '\0');
        const uint32_t len = uint32_t(frame.size() - 4);
        frame[0] = char(len >> 24), frame[1] = char(len >> 16), frame[2] = char(len >> 8), frame[3] = char(len);
        frame[37] = 4;
        std::string stream;
        while (stream.size() < 64 * 1024) stream += frame;
        {
            Network::TcpStreamCoDec codec;
            ByteChunk body;
            size_t pos = 0;
            for (int64_t decoded = 0; decoded < 100'000'000;) {
                const size_t n = std::min<size_t>(1024, stream.size() - pos);
                ByteChunk receive = BytesAllocator::Get(int32_t(n));
                std::copy_n(stream.data() + pos, n, receive.data());
                codec.Decode(receive);
                while (codec.GetReceivedObject(body)) {
                    peak = std::max<int64_t>(peak, int64_t(n) + codec.splitBufferLength() + body.length());
                    body.Dispose();
                }
                receive.Dispose();
                pos = (pos + n) % stream.size();
                decoded += int64_t(n);
            }
        }
        int64_t live = 0;
        std::vector<ByteChunk> chunks(64);
        for (uint32_t i = 0; i < 1'000'000; ++i) {
            ByteChunk& slot = chunks[(i * 2654435761u) % chunks.size()];
            const int32_t n = int32_t(38 + (i * 97) % 900);
            live += n - slot.length();
            peak = std::max(peak, live);
            slot = BytesAllocator::Get(n);
        }
        chunks.clear();
        state.counters["pool_kib"] = double(BytesAllocator::AllocBytesNum()) / 1024;
        state.counters["peak_live_kib"] = double(peak) / 1024;
        state.counters["pool_over_peak"] = double(BytesAllocator::AllocBytesNum()) / double(std::max<int64_t>(peak, 1));
    }
}
BENCHMARK(BM_PoolSizeAfterLongRun)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
