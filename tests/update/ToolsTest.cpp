// The patch maker of shelltool and the version query of the development server, run as programs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "support/TempDir.h"
#include "update/LuaUnzipHelper.h"
#include "update/MD5Helper.h"

using namespace HostFramework;
using TestSupport::ReadFile;
using TestSupport::TempDir;
using TestSupport::WriteFile;
namespace fs = std::filesystem;

namespace {

// Returns what the command wrote to its standard output. status gets the wait status from pclose,
// which is 0 for a normal exit with code 0. If popen fails, status keeps the caller's value, so
// callers start it at a non-zero number.
std::string RunCommand(const std::string& command, int& status) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    status = pclose(p);
    return out;
}

// The development server as a child process on a free loopback port.
class DevServerProcess {
public:
    // The child's standard output is the pipe, and its first line is expected to read "http" and
    // the port. Port 0 leaves the choice to the system. If the pipe, the fork or the line fails,
    // port_ stays 0, which the test checks before it connects.
    explicit DevServerProcess(const std::string& root) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            std::string bin = std::string(SHELL_BIN_DIR) + "/devserver";
            execl(bin.c_str(), bin.c_str(), "--root", root.c_str(), "--http-port", "0", (char*)nullptr);
            // Reached only when execl fails. _exit ends the child without running the exit
            // handlers or flushing the buffers it inherited from the test program.
            _exit(127);
        }
        // The parent must drop its own write end, or fgets would wait forever for a child that
        // died without printing a line.
        close(fds[1]);
        FILE* in = fdopen(fds[0], "r");
        char line[128] = {};
        if (in && fgets(line, sizeof line, in)) std::sscanf(line, "http %d", &port_);
        if (in) fclose(in);
    }
    ~DevServerProcess() {
        // The guard matters: kill with -1, the value after a failed start, would signal every
        // process the user may reach. waitpid then collects the child so that no zombie remains.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace

TEST(ShellToolPatch, WritesAnArchiveThatUnpacksToTheSameTreeAndPrintsItsEntry) {
    TempDir tmp;
    WriteFile(tmp / "from/lua/main.lua", "return 1");
    WriteFile(tmp / "from/res/internal/configurl.txt", R"({"downLoadServerUrl":"http://x/"})");
    std::string blob(70000, '\0');
    // The factor 31 is odd, so the bytes run through all 256 values before they repeat: 0, 31, 62
    // and so on, with i = 9 giving 279 % 256 = 23. Zero bytes are among them.
    for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<char>(i * 31 % 256);
    WriteFile(tmp / "from/res/a.bytes", blob);

    int status = -1;
    // The folder "out" does not exist yet, so the tool has to create it.
    std::string out = RunCommand(std::string(SHELL_BIN_DIR) + "/shelltool patch " + (tmp / "from").string() + " " +
                              (tmp / "out/2to3.zip").string(),
                          status);
    ASSERT_EQ(status, 0) << out;
    auto entry = nlohmann::json::parse(out);
    EXPECT_EQ(entry["file"], "2to3.zip");
    std::string zip = ReadFile(tmp / "out/2to3.zip");
    // The size is printed as text, the form in which VersionReply::Parse takes it.
    EXPECT_EQ(entry["size"], std::to_string(zip.size()));
    std::string md5 = MD5Helper::ComputeMD5(std::string_view(zip));
    // ComputeMD5 gives upper-case digits while the printed entry uses lower case.
    for (auto& c : md5) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(entry["md5"], md5);

    LuaUnzipHelper::StartUnzipJobSync(std::string_view(zip), (tmp / "to").string(), nullptr);
    for (const char* rel : {"lua/main.lua", "res/internal/configurl.txt", "res/a.bytes"})
        EXPECT_EQ(ReadFile(tmp / "to" / rel), ReadFile(tmp / "from" / rel)) << rel;
}

TEST(DevServerUpdate, AnswersVersionJsonBelowAnyBaseAndLogsEachQuery) {
    TempDir tmp;
    const std::string reply = R"({"apk_version":"1","host":"h","current":{"resversion":"2"},"resources":[]})";
    WriteFile(tmp / "version.json", reply);
    DevServerProcess server(tmp.str());
    ASSERT_GT(server.port(), 0);
    httplib::Client client("127.0.0.1", server.port());
    auto a = client.Get("/resource2.php?game=g&coreversion=1&resversion=7");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, 200);
    EXPECT_EQ(a->body, reply);
    auto b = client.Get("/updaty2/zs/resource2.php?resversion=2");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->body, reply);
    EXPECT_EQ(ReadFile(tmp / "queries.log"),
              "/resource2.php?game=g&coreversion=1&resversion=7\n/updaty2/zs/resource2.php?resversion=2\n");
    // The same server now answers 404, so the reply is read from the folder for each query and not
    // kept from the start.
    fs::remove(tmp / "version.json");
    auto c = client.Get("/resource2.php");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->status, 404);
}
