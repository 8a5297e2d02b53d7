// Frames encoded (Send into a pooled chunk) and decoded (the byte stream cut into receives of at
// most 1,024 bytes, as the socket hands them in, so frames span receives), with the heap
// allocations per frame and the pool's size; round trips against the devserver's game part on
// loopback through TcpChannel, ticked in a busy loop (in batches alternating with a plain blocking
// Asio client on the same server) and once per 60 fps frame. The devserver's frame log stays off
// unless SHELL_BENCH_FRAME_LOG is set.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <asio.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "AllocCount.h"
#include "Paired.h"
#include "network/BytesAllocator.h"
#include "network/TcpChannel.h"
#include "network/TcpStreamCoDec.h"
#include "support/TempDir.h"

namespace {

std::string Frame(size_t payload) {
    std::string f(38 + 4 + payload, '\0');
    uint32_t len = static_cast<uint32_t>(f.size() - 4);
    f[0] = char(len >> 24), f[1] = char(len >> 16), f[2] = char(len >> 8), f[3] = char(len);
    f[37] = 4;
    f.replace(38, 4, "sess");
    return f;
}

void BM_EncodeFrame(benchmark::State& state) {
    Network::TcpChannel channel;  // STOPPED: the frame is written, then goes back to the pool
    std::string payload(static_cast<size_t>(state.range(0)), 'p');
    for (auto _ : state) channel.Send(1, 2, 3, 4, "sess", 5, 6, 7, 8, 9, payload);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodeFrame)->Arg(16)->Arg(256)->Arg(4096);

// One iteration is one receive: a pooled chunk of up to 1,024 bytes of a stream of whole frames.
void BM_DecodeReceives(benchmark::State& state) {
    const std::string one = Frame(static_cast<size_t>(state.range(0)));
    std::string stream;
    while (stream.size() < 256 * 1024) stream += one;
    Network::TcpStreamCoDec codec;
    Network::ByteChunk body;
    size_t pos = 0;
    int64_t frames = 0;
    auto receive = [&] {
        const size_t n = std::min<size_t>(1024, stream.size() - pos);
        Network::ByteChunk chunk = Network::BytesAllocator::Get(static_cast<int32_t>(n));
        std::copy_n(stream.data() + pos, n, chunk.data());
        codec.Decode(chunk);
        while (codec.GetReceivedObject(body)) {
            benchmark::DoNotOptimize(body.data());
            body.Dispose();
            ++frames;
        }
        pos = (pos + n) % stream.size();
    };
    for (size_t i = 0; i < 2 * stream.size() / 1024; ++i) receive();  // steady state: buffers grown
    frames = 0;
    const uint64_t allocsBefore = BenchAlloc::Count();
    for (auto _ : state) receive();
    const double allocs = double(BenchAlloc::Count() - allocsBefore);
    state.counters["frames"] = double(frames);
    state.counters["allocs_per_frame"] = frames ? allocs / double(frames) : 0;
    state.counters["pool_kib"] = double(Network::BytesAllocator::AllocBytesNum()) / 1024;
    state.counters["ns_per_frame"] =
        benchmark::Counter(double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(frames);
    state.SetBytesProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_DecodeReceives)->Arg(16)->Arg(256)->Arg(4096)->Arg(16384);

class DevServer {
public:
    DevServer() {
        int out[2];
        if (pipe(out) != 0) return;
        const bool frameLog = std::getenv("SHELL_BENCH_FRAME_LOG") != nullptr;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            std::string bin = std::string(SHELL_BIN_DIR) + "/devserver";
            const std::string root = root_.str();
            execl(bin.c_str(), bin.c_str(), "--root", root.c_str(), "--http-port", "0", "--tcp-port", "0", "--frame-log",
                  frameLog ? "on" : "off", nullptr);
            _exit(127);
        }
        close(out[1]);
        out_ = fdopen(out[0], "r");
        char line[128];
        while (out_ && std::fgets(line, sizeof line, out_)) {
            unsigned p = 0;
            if (std::sscanf(line, "tcp %u", &p) == 1) {
                port = static_cast<uint16_t>(p);
                break;
            }
        }
    }
    ~DevServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status;
            waitpid(pid_, &status, 0);
        }
        if (out_) std::fclose(out_);
    }
    uint16_t port = 0;

private:
    TestSupport::TempDir root_;
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
};

DevServer& Server() {
    static DevServer server;
    return server;
}

struct Client {
    Network::TcpChannel channel{"127.0.0.1", Server().port, "bench"};
    bool connected = false;
    int replies = 0;
    Client() {
        channel.OnConnectFinish = [this](bool ok) { connected = ok; };
        channel.OnRevData = [this](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                   const std::string&, std::string_view) { ++replies; };
        channel.Connect();
        while (!connected && channel.state() != Network::ConnectionState::STOPPED) channel.Tick(0);
    }
};

// Busy ticking next to a plain blocking Asio client on the same server, in alternating batches
// (BenchPaired), so the ratio holds while the machine's load drifts.
void BM_RoundTripChannelVsAsio(benchmark::State& state) {
    if (!Server().port) return state.SkipWithError("devserver did not start");
    Client c;
    if (!c.connected) return state.SkipWithError("connect failed");
    std::string payload(static_cast<size_t>(state.range(0)), 'p');
    auto roundTrip = [&] {
        int want = c.replies + 1;
        c.channel.Send(1, 2, 3, 4, "sess", 5, 6, 7, 8, 9, payload);
        while (c.replies < want && c.channel.IsConnected()) c.channel.Tick(0);
    };
    asio::io_context io;
    asio::ip::tcp::socket s(io);
    s.connect({asio::ip::make_address("127.0.0.1"), Server().port});
    s.set_option(asio::ip::tcp::no_delay(true));
    std::string frame = Frame(static_cast<size_t>(state.range(0)));
    std::vector<char> reply(frame.size());
    auto plainRoundTrip = [&] {
        asio::write(s, asio::buffer(frame));
        asio::read(s, asio::buffer(reply));
    };
    for (int i = 0; i < 100; ++i) roundTrip(), plainRoundTrip();  // steady state
    constexpr int kBatch = 200;
    uint64_t allocs = 0;
    int64_t ours = 0;
    BenchPaired::Run(
        state, kBatch, [&] { for (int i = 0; i < kBatch; ++i) plainRoundTrip(); },
        [&] {
            const uint64_t before = BenchAlloc::Count();
            for (int i = 0; i < kBatch; ++i) roundTrip();
            allocs += BenchAlloc::Count() - before;
            ours += kBatch;
        });
    if (!c.channel.IsConnected()) state.SkipWithError("the channel lost its connection");
    state.counters["allocs_per_rt"] = ours ? double(allocs) / double(ours) : 0;
    state.counters["anchor_rt_per_s"] = state.counters["anchor_ns"] > 0 ? 1e9 / state.counters["anchor_ns"] : 0;
    state.counters["ours_rt_per_s"] = state.counters["ours_ns"] > 0 ? 1e9 / state.counters["ours_ns"] : 0;
}
BENCHMARK(BM_RoundTripChannelVsAsio)->Arg(16)->Arg(512)->Arg(4096)->Arg(16384)->Iterations(30)->UseRealTime();

// The product ticks once a frame: a round trip takes whole frames.
void BM_RoundTripChannelFramePaced(benchmark::State& state) {
    if (!Server().port) return state.SkipWithError("devserver did not start");
    Client c;
    if (!c.connected) return state.SkipWithError("connect failed");
    std::string payload(static_cast<size_t>(state.range(0)), 'p');
    constexpr auto kFrame = std::chrono::microseconds(16667);
    int64_t frames = 0;
    auto next = std::chrono::steady_clock::now();
    for (auto _ : state) {
        int want = c.replies + 1;
        c.channel.Send(1, 2, 3, 4, "sess", 5, 6, 7, 8, 9, payload);
        while (c.replies < want && c.channel.IsConnected()) {
            next += kFrame;
            std::this_thread::sleep_until(next);
            c.channel.Tick(1.0f / 60);
            ++frames;
        }
    }
    state.counters["frames_per_rt"] = double(frames) / double(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RoundTripChannelFramePaced)->Arg(16)->Arg(512)->Arg(4096)->Arg(16384)->Iterations(20)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
