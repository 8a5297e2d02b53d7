// A player's phone may kill the game at any moment of the hot update. Killed during the download, the
// next start resumes the archive from its save file; killed while checking the digest, unpacking or
// writing the patch number, the next start checks and unpacks it again or finds it applied. Every
// way the tree ends byte-identical to the patch with the right number and no temporary file.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/Process.h"
#include "support/PollUntil.h"
#include "support/TempDir.h"
#include "support/UpdateServer.h"

namespace fs = std::filesystem;
using TestSupport::BinPath;
using TestSupport::ReadFile;
using TestSupport::WriteFile;

namespace {

constexpr int kFiles = 4000;

class KilledUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        // A patch of many small files that do not compress, so download and unpacking take a while.
        std::mt19937 random(7);
        for (int i = 0; i < kFiles; ++i) {
            std::string bytes(4096, '\0');
            for (auto& c : bytes) c = static_cast<char>(random());
            WriteFile(dir / "patch/res/blob" / (std::to_string(i) + ".bytes"), bytes);
        }
        auto made = TestSupport::RunProgram(BinPath("shelltool"), {"patch", (dir / "patch").string(), (dir / "1to2.zip").string()});
        ASSERT_EQ(made.exitCode, 0) << made.output;
        entry = nlohmann::json::parse(made.output.substr(made.output.find('{')));
        // Served slowly until a test says otherwise, so the first start can be killed mid-download.
        const std::string file = entry["file"];
        server.Serve(file, ReadFile(dir / "1to2.zip"));
        server.SetVersionReply(server.Reply(1, 2, {{file, entry["md5"].get<std::string>()}}));
        server.SetBlockDelay(std::chrono::milliseconds(15));

        fs::copy(fs::path(SHELL_BINARY_DIR) / "sample/package", dir / "package", fs::copy_options::recursive);
        WriteFile(dir / "package/res/internal/configurl.txt",
                  nlohmann::json{{"downLoadServerUrl", server.Base()},
                                 {"gameServer", {{"host", "127.0.0.1"}, {"port", 1}}}}
                      .dump());
    }

    std::unique_ptr<TestSupport::ChildProcess> Launch(const std::string& log) {
        return std::make_unique<TestSupport::ChildProcess>(
            BinPath("gameshell"),
            std::vector<std::string>{"--package", (dir / "package").string(), "--data", (dir / "data").string(),
                                     "--seconds", "60", "--fast", "--log-level", "info"},
            (dir / log).string());
    }

    // Polls (bounded) until the condition holds while the process runs.
    template <class Pred>
    bool Until(TestSupport::ChildProcess& p, Pred pred) {
        TestSupport::PollUntil([&] { return pred() || !p.Running(); },
                               [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }, std::chrono::seconds(30));
        return pred();
    }

    size_t Unpacked() const {
        std::error_code ec;
        if (!fs::is_directory(dir / "data/data/res/blob", ec)) return 0;
        size_t n = 0;
        for (auto& e : fs::directory_iterator(dir / "data/data/res/blob", ec))
            if (e.path().extension() == ".bytes") ++n;
        return n;
    }

    void ExpectCompleteTree() {
        EXPECT_EQ(ReadFile(dir / "data/data/data/res/version.txt"), "2");
        EXPECT_EQ(Unpacked(), static_cast<size_t>(kFiles));
        size_t differing = 0;
        for (auto& e : fs::recursive_directory_iterator(dir / "patch")) {
            if (!e.is_regular_file()) continue;
            const fs::path rel = fs::relative(e.path(), dir / "patch");
            if (ReadFile(dir / "data/data" / rel) != ReadFile(e.path()) && differing++ < 3) ADD_FAILURE() << rel;
        }
        EXPECT_EQ(differing, 0u);
        // No torn or temporary file is left behind.
        EXPECT_FALSE(fs::exists(dir / "data/data.~unzip"));
        for (auto& e : fs::recursive_directory_iterator(dir / "data")) {
            if (!e.is_regular_file()) continue;
            EXPECT_EQ(e.path().string().find("~tmp"), std::string::npos) << e.path();
        }
    }

    TestSupport::TempDir dir;
    nlohmann::json entry;
    TestSupport::UpdateServer server;
};

}  // namespace

TEST_F(KilledUpdate, KilledDuringTheDownloadResumesFromTheSaveFile) {
    const fs::path save = dir / "data/1to2.zip2";
    const auto total = static_cast<uintmax_t>(std::stoll(entry["size"].get<std::string>()));
    {
        auto game = Launch("first.log");
        ASSERT_TRUE(Until(*game, [&] {
            std::error_code ec;
            auto size = fs::file_size(save, ec);
            return !ec && size >= 1024 * 1024;
        })) << game->Output();
        game->Signal(SIGKILL);
        game->Wait();
    }
    const auto kept = fs::file_size(save);
    ASSERT_LT(kept, total);
    EXPECT_FALSE(fs::exists(dir / "data/data/data/res/version.txt"));

    server.SetBlockDelay(std::chrono::milliseconds(0));
    auto game = Launch("second.log");
    ASSERT_TRUE(Until(*game, [&] { return fs::exists(dir / "data/data/data/res/version.txt"); })) << game->Output();
    game->Signal(SIGTERM);
    game->Wait();
    auto ranges = server.Ranges();
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0], "-");  // none
    // The save file may have grown a little after the size was read, never shrunk.
    ASSERT_EQ(ranges[1].rfind("bytes=", 0), 0u) << ranges[1];
    EXPECT_GE(std::stoull(ranges[1].substr(6)), kept);
    ExpectCompleteTree();
}

TEST_F(KilledUpdate, KilledWhileUnpackingUnpacksAgainOnTheNextStart) {
    server.SetBlockDelay(std::chrono::milliseconds(0));
    size_t atKill = 0;
    {
        auto game = Launch("first.log");
        ASSERT_TRUE(Until(*game, [&] { return Unpacked() > 0; })) << game->Output();
        game->Signal(SIGKILL);
        game->Wait();
        atKill = Unpacked();
    }
    if (atKill < static_cast<size_t>(kFiles)) {
        EXPECT_FALSE(fs::exists(dir / "data/data/data/res/version.txt"));
    }

    auto game = Launch("second.log");
    ASSERT_TRUE(Until(*game, [&] { return fs::exists(dir / "data/data/data/res/version.txt"); })) << game->Output();
    game->Signal(SIGTERM);
    game->Wait();
    ExpectCompleteTree();
}

TEST_F(KilledUpdate, KilledWhileCheckingTheDigestOrWritingThePatchNumberEndsComplete) {
    server.SetBlockDelay(std::chrono::milliseconds(0));
    // Killed as soon as the line shows: the digest test starts after the download, and the flush and
    // the patch number follow the last unpacked entry.
    for (const char* moment : {"LoadingUI: Download complete", "LoadingUI: Unpacking resources:100.00%"}) {
        SCOPED_TRACE(moment);
        std::error_code ec;
        fs::remove_all(dir / "data", ec);
        {
            auto game = Launch("first.log");
            ASSERT_TRUE(Until(*game, [&] { return game->Output().find(moment) != std::string::npos; })) << game->Output();
            game->Signal(SIGKILL);
            game->Wait();
        }
        auto game = Launch("second.log");
        ASSERT_TRUE(Until(*game, [&] { return fs::exists(dir / "data/data/data/res/version.txt"); })) << game->Output();
        game->Signal(SIGTERM);
        game->Wait();
        ExpectCompleteTree();
    }
}
