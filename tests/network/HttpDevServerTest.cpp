// The development server's file serving (with ranges) and error-report endpoint, run as the real
// executable on a free port.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/TempDir.h"

// The program has to declare this variable itself. It is passed to the spawn call so that the
// child runs with the test's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Owns one child server. The constructor returns once the child has announced its port or its
// output has ended, and the destructor stops the child. A port of 0 means the start failed, which
// is how SetUp notices it.
class DevServerProcess {
public:
    explicit DevServerProcess(const fs::path& root) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the write end of the pipe, so what it prints can be
        // read here.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string exe = std::string(SHELL_BIN_DIR) + "/devserver";
        std::string rootArg = root.string();
        // The array points into exe and rootArg, so both must live until the spawn call returns.
        // Port "0" lets the system choose a free one, hence the need to read it back.
        const char* argv[] = {exe.c_str(), "--root", rootArg.c_str(), "--http-port", "0", nullptr};
        if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its write end before reading. Otherwise a child that exits without
        // printing would leave the pipe open, and the read would wait forever instead of seeing
        // the end.
        close(out[1]);
        // The server prints "http PORT" once it listens.
        FILE* f = fdopen(out[0], "r");
        int p = 0;
        // Other output, or none, leaves port_ at 0.
        if (f && std::fscanf(f, "http %d", &p) == 1) port_ = p;
        if (f) std::fclose(f);
    }
    ~DevServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            // Waiting after the signal reaps the child and makes sure it is gone before the test
            // goes on.
            waitpid(pid_, &status, 0);
        }
    }
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

class HttpDevServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The served root inside the test's folder, so a file beside the root is outside it.
        root_ = temp_ / "root";
        fs::create_directories(root_ / "sub");
        std::ofstream(root_ / "sub" / "file.bin", std::ios::binary) << "0123456789abcdef";
        std::ofstream(root_.parent_path() / "outside.txt") << "secret";
        server_ = std::make_unique<DevServerProcess>(root_);
        ASSERT_GT(server_->port(), 0);
        client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
    }
    void TearDown() override {
        // Stops the process while the served folder's owner, temp_, still exists.
        server_.reset();
    }
    std::string ReadLog() {
        std::ifstream in(root_ / "reports.log", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    TestSupport::TempDir temp_;
    fs::path root_;
    std::unique_ptr<DevServerProcess> server_;
    std::unique_ptr<httplib::Client> client_;
};

TEST_F(HttpDevServerTest, ServesFilesWholeAndByRange) {
    auto whole = client_->Get("/sub/file.bin");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body, "0123456789abcdef");

    auto tail = client_->Get("/sub/file.bin", {{"Range", "bytes=10-"}});
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->status, 206);
    EXPECT_EQ(tail->body, "abcdef");
    // Offsets 10 to 15 are the last six of 16 bytes; the number after the slash is the full size.
    EXPECT_EQ(tail->get_header_value("Content-Range"), "bytes 10-15/16");

    // The last valid offset is 15, so a range from 16 has nothing to serve.
    auto past = client_->Get("/sub/file.bin", {{"Range", "bytes=16-"}});
    ASSERT_TRUE(past);
    EXPECT_EQ(past->status, 416);
}

TEST_F(HttpDevServerTest, RefusesMissingFilesAndPathsOutsideRoot) {
    // In turn: a missing file, a climb out at once, a climb out through a real folder, a folder
    // itself, and a climb with percent-encoded dots. The same 404 answers them all.
    for (const char* path : {"/nothing.bin", "/../outside.txt", "/sub/../../outside.txt", "/sub", "/%2e%2e/outside.txt"}) {
        SCOPED_TRACE(path);
        auto r = client_->Get(path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 404);
        EXPECT_EQ(r->body.find("secret"), std::string::npos);
    }
}

TEST_F(HttpDevServerTest, AppendsEachReportToTheLog) {
    auto a = client_->Post("/updaty2/zs/saverror2.php", "game=g&error=a+b%26c%0ax", "application/x-www-form-urlencoded");
    auto b = client_->Post("/saverror2.php", "game=g&error=two", "application/x-www-form-urlencoded");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->status, 200);
    EXPECT_EQ(b->status, 200);
    // The body is logged as it was sent: "%26" and "%0a" stay encoded, so each report takes one
    // line.
    EXPECT_EQ(ReadLog(), "game=g&error=a+b%26c%0ax\ngame=g&error=two\n");

    // This newline is a raw byte, not "%0a". It would start a second line in the log, so the
    // report gets 400 and the log stays as it was.
    auto bad = client_->Post("/saverror2.php", "game=g\nforged=1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
    EXPECT_EQ(ReadLog(), "game=g&error=a+b%26c%0ax\ngame=g&error=two\n");
}

}  // namespace
