// The channel against the devserver's game part, run as its own process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "network/TcpChannel.h"
#include "network/TcpTestPeer.h"
#include "support/TempDir.h"

namespace {

// Starts build/bin/devserver with port 0 and reads the tcp port it prints; SIGTERM on destruction.
class DevServerProcess {
public:
    // Blocks until the server has printed its port, so a test can connect as soon as the
    // constructor returns. If the output ends without such a line, tcpPort stays 0, which the
    // tests check before they use it.
    explicit DevServerProcess(const std::string& root, std::vector<std::string> extra = {}) {
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe");
        std::vector<std::string> args = {std::string(SHELL_BIN_DIR) + "/devserver", "--root", root, "--http-port", "0",
                                         "--tcp-port", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        pid_ = fork();
        if (pid_ == 0) {
            // The child's standard output becomes the write end of the pipe, after which neither
            // of the original descriptors is needed there.
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            // execv finds the end of the list by its null pointer. The other pointers refer to the
            // strings in args, which must stay alive until the call.
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only if execv failed. _exit skips the exit handlers and stream buffers the
            // child inherited from the test process.
            _exit(127);
        }
        // With this copy of the write end left open, fgets would never see the end of the output
        // when the server dies early.
        close(out[1]);
        FILE* f = fdopen(out[0], "r");
        char line[128];
        while (f && std::fgets(line, sizeof line, f)) {
            unsigned p = 0;
            if (std::sscanf(line, "tcp %u", &p) == 1) {
                tcpPort = static_cast<uint16_t>(p);
                break;
            }
        }
        // Kept open for the life of the server, since writing to a pipe without a reader would
        // raise SIGPIPE there.
        stdout_ = f;
    }
    // Waiting after the signal reaps the child and means the server has ended when this returns.
    // The check on pid_ matters after a failed fork: kill with -1 would signal every process it
    // may.
    ~DevServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status;
            waitpid(pid_, &status, 0);
        }
        if (stdout_) std::fclose(stdout_);
    }
    uint16_t tcpPort = 0;

private:
    pid_t pid_ = -1;
    FILE* stdout_ = nullptr;
};

// The hooks capture this, so an Exchange must stay where it was constructed. They are set before
// Connect, and ids keeps only the latest header while replies collects them all.
struct Exchange {
    Network::TcpChannel channel;
    bool connected = false;
    std::vector<std::pair<std::string, std::string>> replies;  // session id, payload
    std::vector<int32_t> ids;

    explicit Exchange(uint16_t port) : channel("127.0.0.1", port, "dev") {
        channel.OnConnectFinish = [this](bool ok) { connected = ok; };
        channel.OnRevData = [this](int32_t u, int32_t m, int32_t r, int32_t q, int32_t s, int32_t f, int32_t a,
                                   int32_t rv, int32_t dv, const std::string& sid, std::string_view data) {
            ids = {u, m, r, q, s, f, a, rv, dv};
            replies.emplace_back(sid, std::string(data));
        };
        channel.Connect();
    }
    bool Pump(const std::function<bool()>& pred) {
        return TestSupport::PollUntil(pred, [this] { channel.Tick(0); });
    }
};

TEST(TcpDevServerTest, AnswersEachFrameWithItsHeaderAndEchoOrStatedPayload) {
    TestSupport::TempDir root;
    struct Case {
        std::vector<std::string> options;
        std::string expected;
    } cases[] = {{{}, "ping payload"}, {{"--tcp-reply", "pong"}, "pong"}};
    for (const auto& c : cases) {
        DevServerProcess server(root.str(), c.options);
        ASSERT_NE(server.tcpPort, 0);
        Exchange ex(server.tcpPort);
        ASSERT_TRUE(ex.Pump([&] { return ex.connected; }));
        ex.channel.Send(1, 2, 3, 4, "sid", 250, 6, 7, 8, 9, "ping payload");
        ex.channel.Send(1, 2, 3, 4, "sid", 250, 6, 7, 8, 9, "ping payload");
        ASSERT_TRUE(ex.Pump([&] { return ex.replies.size() == 2; }));
        // Sent as flag 250 and then sequence 6, but OnRevData passes the sequence first, hence 6
        // before 250.
        EXPECT_EQ(ex.ids, (std::vector<int32_t>{1, 2, 3, 4, 6, 250, 7, 8, 9}));
        EXPECT_EQ(ex.replies[1], std::make_pair(std::string("sid"), c.expected));
    }
}

TEST(TcpDevServerTest, LogsEveryFrameUnlessTheLogIsOff) {
    struct Case {
        std::vector<std::string> options;
        bool logged;
    } cases[] = {{{}, true}, {{"--frame-log", "off"}, false}};
    for (const auto& c : cases) {
        TestSupport::TempDir root;
        {
            DevServerProcess server(root.str(), c.options);
            ASSERT_NE(server.tcpPort, 0);
            Exchange ex(server.tcpPort);
            ASSERT_TRUE(ex.Pump([&] { return ex.connected; }));
            ex.channel.Send(1, 2, 3, 4, "sid", 250, 6, 7, 8, 9, "ping");
            ASSERT_TRUE(ex.Pump([&] { return ex.replies.size() == 1; }));
        }
        EXPECT_EQ(std::filesystem::exists(root / "frames.log"), c.logged);
    }
}

TEST(TcpDevServerTest, ClosesAConnectionThatSendsABadLength) {
    TestSupport::TempDir root;
    DevServerProcess server(root.str());
    asio::io_context io;
    asio::ip::tcp::socket s(io);
    s.connect({asio::ip::make_address("127.0.0.1"), server.tcpPort});
    // The length 3 is below the smallest a frame can have. It goes through a raw socket because
    // TcpChannel computes the length itself, and the size 7 is given because the literal holds
    // zero bytes.
    asio::write(s, asio::buffer(std::string("\x00\x00\x00\x03xyz", 7)));
    char b;
    std::error_code ec;
    // Waits for the server: a close gives eof, whereas an answer would leave the error code empty.
    s.read_some(asio::buffer(&b, 1), ec);
    EXPECT_EQ(ec, asio::error::eof);
}

}  // namespace
