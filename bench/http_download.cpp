// Download throughput of a 200 MB file from a local server through the download routine, with the
// longest frame and the main thread's busy share, next to the curl command writing the same file;
// MD5 throughput of the frame-sliced check next to md5sum.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "app/Base.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/web/WebRequest.h"
#include "network/CheckMd5.h"
#include "network/NetworkManager.h"
#include "support/HttpServer.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// 200 MiB, or 209,715,200 bytes. It has to stay a whole multiple of the 1 MiB block below: the
// division there gives exactly 200 writes, and the server announces kSize as the length.
constexpr size_t kSize = 200u << 20;

// Members are built top to bottom and destroyed in reverse, so the server goes before the
// temporary directory it serves from.
struct Setup {
    TestSupport::TempDir temp;
    const fs::path dir = temp.path();
    const fs::path source = dir / "source.bin";
    TestSupport::HttpServer server;

    Setup() {
        std::ofstream out(source, std::ios::binary);
        std::vector<char> block(1 << 20);
        // 31 is odd, so 256 consecutive bytes take every value once (0, 31, 62, ... with 9 * 31 =
        // 279 wrapping to 23) before the pattern repeats.
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31);
        for (size_t i = 0; i < kSize / block.size(); ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
        // Flushes the last bytes to disk before a request can open the file through its own
        // stream.
        out.close();
        server.http().Get("/source.bin", [this](const httplib::Request&, httplib::Response& res) {
            // The content provider runs after this handler has returned, so it shares ownership of
            // the stream and buffer. Each request gets its own pair and thus its own read
            // position.
            auto in = std::make_shared<std::ifstream>(source, std::ios::binary);
            auto buf = std::make_shared<std::vector<char>>(1 << 20);
            res.set_content_provider(kSize, "application/octet-stream",
                                     [in, buf](size_t offset, size_t length, httplib::DataSink& sink) {
                                         // Called repeatedly with the offset reached and the bytes
                                         // still to send. The first call has offset 0 and length
                                         // 209,715,200 and sends 1,048,576 bytes; the next starts
                                         // at offset 1,048,576.
                                         in->seekg(static_cast<std::streamoff>(offset));
                                         in->read(buf->data(), static_cast<std::streamsize>(std::min(length, buf->size())));
                                         return sink.write(buf->data(), static_cast<size_t>(in->gcount()));
                                     });
        });
        server.Start();
    }
    std::string Url() const { return server.Url("/source.bin"); }
};

// Built on the first call and kept until exit, so the benchmarks share one source file. The object
// never moves, which the `this` captured by its request handler relies on.
Setup& S() {
    static Setup s;
    return s;
}

// The finish callback writes to locals of the iteration, so the loop keeps stepping until `done`
// is set. Any code but 0, including the initial -99, is reported as an error.
void BM_DownloadRoutine(benchmark::State& state) {
    auto& s = S();
    Engine::Runtime rt;  // its frame step delivers the transfers, once a frame as in the product
    auto* go = Engine::SceneObject::Create("GameManager");
    auto* net = go->AddComponent<HostFramework::NetworkManager>();
    const std::string target = (s.dir / "routine.bin").string();
    double longest = 0, busy = 0, wall = 0;
    int64_t frames = 0, slowFrames = 0;  // all frames, and those over 20 ms
    for (auto _ : state) {
        fs::remove(target);
        int32_t code = -99;
        bool done = false;
        net->StartRoutine(net->StartDownload(s.Url(), target, "", static_cast<int64_t>(kSize),
                                             [&](int32_t c, const std::string&) { code = c, done = true; }, nullptr,
                                             nullptr));
        // Frames paced at 60 a second as the product paces them: the next one starts a frame time
        // after this one started, or at once when this one took longer.
        const auto start = std::chrono::steady_clock::now();
        while (!done) {
            const auto frameStart = std::chrono::steady_clock::now();
            rt.Step(1.0 / 60.0);
            // Taken before the sleep, so `busy` holds only work: frames of 4 ms each in a 16.667
            // ms slot give a share of about 0.24. What StartRoutine does itself falls outside both
            // `busy` and `wall`.
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count();
            longest = std::max(longest, took);
            busy += took;
            ++frames;
            if (took > 0.020) ++slowFrames;
            std::this_thread::sleep_until(frameStart + std::chrono::microseconds(16667));
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (code != 0) state.SkipWithError(("download failed: " + std::to_string(code)).c_str());
    }
    state.counters["longest_frame_ms"] = longest * 1e3;
    state.counters["main_busy_share"] = wall > 0 ? busy / wall : 0;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["frames_over_20ms"] = static_cast<double>(slowFrames);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
// Real time, because the main thread sleeps between frames and its CPU time would overstate the
// throughput.
BENCHMARK(BM_DownloadRoutine)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_DownloadCurlCommand(benchmark::State& state) {
    auto& s = S();
    // Writes to a file of its own in the same directory, so both sides include the disk write. The
    // time also covers starting the shell and curl.
    const std::string cmd = "curl -s -o '" + (s.dir / "curl.bin").string() + "' '" + s.Url() + "'";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("curl failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_DownloadCurlCommand)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Steps the frames back to back with no sleep, unlike the download, so the result shows how fast
// the sliced check can go and not the frame pacing. `check` stays in scope until its routine
// reports isDone.
void BM_Md5Check(benchmark::State& state) {
    auto& s = S();
    Engine::Runtime rt;
    auto* go = Engine::SceneObject::Create("Md5Host");
    auto* host = go->AddComponent<HostFramework::Manager>();
    for (auto _ : state) {
        HostFramework::CheckMd5 check("00000000000000000000000000000000", s.source.string());
        host->StartRoutine(check.Calc());
        while (!check.isDone) rt.Step(1.0 / 60.0);
        if (check.isError) state.SkipWithError("md5 failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_Md5Check)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Md5sumCommand(benchmark::State& state) {
    // Calling S() here, ahead of the loop, keeps creation of the source file out of the timing
    // when this benchmark runs alone.
    const std::string cmd = "md5sum '" + S().source.string() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("md5sum failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
// The hashing happens in a child process, which the main thread's CPU time would miss, so the rate
// uses real time.
BENCHMARK(BM_Md5sumCommand)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
