// Frames encoded (Send into a pooled chunk) and decoded (codec cut plus Receive) per second, and
// round trips per second against the devserver's game part on loopback: through TcpChannel, and
// with a plain blocking Asio client on the same server in the same run for comparison.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <asio.hpp>
#include <cstdio>
#include <string>
#include <vector>

#include "network/BytesAllocator.h"
#include "network/TcpChannel.h"
#include "network/TcpStreamCoDec.h"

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

void BM_DecodeFrames(benchmark::State& state) {
    // A receive of 1,024 bytes holding as many whole frames as fit, as the socket layer hands them in.
    std::string one = Frame(static_cast<size_t>(state.range(0)));
    std::string read;
    while (read.size() + one.size() <= 1024) read += one;
    if (read.empty()) read = one;
    const int64_t perRead = static_cast<int64_t>(read.size() / one.size());
    Network::TcpStreamCoDec codec;
    Network::ByteChunk body;
    for (auto _ : state) {
        codec.Decode(reinterpret_cast<const uint8_t*>(read.data()), static_cast<int32_t>(read.size()));
        while (codec.GetReceivedObject(body)) {
            benchmark::DoNotOptimize(body.data());
            body.Dispose();
        }
    }
    state.SetItemsProcessed(state.iterations() * perRead);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(read.size()));
}
BENCHMARK(BM_DecodeFrames)->Arg(16)->Arg(256)->Arg(4096);

class DevServer {
public:
    DevServer() {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            std::string bin = std::string(SHELL_BIN_DIR) + "/devserver";
            execl(bin.c_str(), bin.c_str(), "--root", ".", "--http-port", "0", "--tcp-port", "0", nullptr);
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
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
};

DevServer& Server() {
    static DevServer server;
    return server;
}

void BM_RoundTripChannel(benchmark::State& state) {
    if (!Server().port) return state.SkipWithError("devserver did not start");
    Network::TcpChannel channel("127.0.0.1", Server().port, "bench");
    bool connected = false;
    int replies = 0;
    channel.OnConnectFinish = [&](bool ok) { connected = ok; };
    channel.OnRevData = [&](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                            const std::string&, std::string_view) { ++replies; };
    channel.Connect();
    while (!connected && channel.state() != Network::ConnectionState::STOPPED) channel.Tick(0);
    if (!connected) return state.SkipWithError("connect failed");
    std::string payload(static_cast<size_t>(state.range(0)), 'p');
    for (auto _ : state) {
        int want = replies + 1;
        channel.Send(1, 2, 3, 4, "sess", 5, 6, 7, 8, 9, payload);
        while (replies < want && channel.IsConnected()) channel.Tick(0);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RoundTripChannel)->Arg(16)->Arg(512)->UseRealTime();

void BM_RoundTripPlainAsio(benchmark::State& state) {
    if (!Server().port) return state.SkipWithError("devserver did not start");
    asio::io_context io;
    asio::ip::tcp::socket s(io);
    s.connect({asio::ip::make_address("127.0.0.1"), Server().port});
    s.set_option(asio::ip::tcp::no_delay(true));
    std::string frame = Frame(static_cast<size_t>(state.range(0)));
    std::vector<char> reply(frame.size());
    for (auto _ : state) {
        asio::write(s, asio::buffer(frame));
        asio::read(s, asio::buffer(reply));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RoundTripPlainAsio)->Arg(16)->Arg(512)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
