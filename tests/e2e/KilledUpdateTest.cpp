// A player's phone may kill the game at any moment of the hot update. Killed during the download, the
// next start resumes the archive from its save file; killed while checking the digest, unpacking or
// before the patch number is written, the next start checks and unpacks it again. Each test proves
// that its kill landed in the moment it names before it looks at the next start, and every way the
// tree ends byte-identical to the patch with the right number and no temporary file.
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
#include "support/PollUntil.h"
#include "support/Process.h"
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

    fs::path SaveFile() const { return dir / "data/1to2.zip2"; }
    uintmax_t Total() const { return std::stoull(entry["size"].get<std::string>()); }
    uintmax_t Saved() const {
        std::error_code ec;
        const auto n = fs::file_size(SaveFile(), ec);
        return ec ? 0 : n;
    }
    bool NumberWritten() const { return fs::exists(dir / "data/data/data/res/version.txt"); }
    // What the data folder shows of the moment a start died.
    std::string Moment() const {
        return "save file " + std::to_string(Saved()) + " of " + std::to_string(Total()) + " bytes, " +
               std::to_string(Unpacked()) + " of " + std::to_string(kFiles) + " files unpacked, patch number " +
               (NumberWritten() ? "written" : "not written");
    }

    // Starts the game on a fresh data folder and kills it as soon as `trigger` holds. A kill lands a
    // little after its trigger, so where it landed is proved: the signal ended the process (it did
    // not end by itself first), and the data folder shows the moment meant (`landed`). A kill that
    // landed later is tried again, a few times at most; one that never lands fails the test.
    template <class Trigger, class Landed>
    void KillWhen(Trigger trigger, Landed landed) {
        constexpr int kAttempts = 5;
        std::string missed;
        for (int attempt = 1; attempt <= kAttempts; ++attempt) {
            std::error_code ec;
            fs::remove_all(dir / "data", ec);
            auto game = Launch("first-" + std::to_string(attempt) + ".log");
            const bool triggered = Until(*game, [&] { return trigger(*game); });
            game->Signal(SIGKILL);
            game->Wait();
            ASSERT_TRUE(triggered) << "the moment never came: " << Moment() << "\n" << game->Output();
            ASSERT_EQ(game->TermSignal(), SIGKILL) << "the game ended before the kill\n" << game->Output();
            if (landed()) return;
            missed += "\n  attempt " + std::to_string(attempt) + ": " + Moment();
        }
        FAIL() << "no kill landed in the moment meant:" << missed;
    }

    // The next start on the same data folder, until the patch number is written; gives its output.
    std::string Recover() {
        auto game = Launch("second.log");
        EXPECT_TRUE(Until(*game, [&] { return NumberWritten(); })) << game->Output();
        game->Signal(SIGTERM);
        game->Wait();
        ExpectCompleteTree();
        return game->Output();
    }

    TestSupport::TempDir dir;
    nlohmann::json entry;
    TestSupport::UpdateServer server;
};

}  // namespace

TEST_F(KilledUpdate, KilledDuringTheDownloadResumesFromTheSaveFile) {
    ASSERT_NO_FATAL_FAILURE(KillWhen([&](auto&) { return Saved() >= 1024 * 1024; },
                                     [&] { return Saved() >= 1024 * 1024 && Saved() < Total() && !NumberWritten(); }));
    const auto kept = Saved();
    const size_t before = server.Ranges().size();
    ASSERT_EQ(server.Ranges().back(), "-");  // the killed start fetched from the beginning

    server.SetBlockDelay(std::chrono::milliseconds(0));
    Recover();
    auto ranges = server.Ranges();
    ASSERT_EQ(ranges.size(), before + 1) << "one request fetches the rest";
    EXPECT_EQ(ranges.back(), "bytes=" + std::to_string(kept) + "-");
}

TEST_F(KilledUpdate, KilledWhileCheckingTheDigestChecksTheSaveFileAgain) {
    server.SetBlockDelay(std::chrono::milliseconds(0));
    // The digest test starts once the download is complete, and ends before the first file is unpacked.
    ASSERT_NO_FATAL_FAILURE(KillWhen([](auto& game) { return game.Output().find("LoadingUI: Download complete") != std::string::npos; },
                                     [&] { return Saved() == Total() && Unpacked() == 0 && !NumberWritten(); }));
    const size_t before = server.Ranges().size();
    const std::string output = Recover();
    EXPECT_EQ(server.Ranges().size(), before) << "the complete save file is not fetched again";
    EXPECT_NE(output.find("!!!Download Prepare Error: SizeLocal-" + std::to_string(Total())), std::string::npos) << output;
}

TEST_F(KilledUpdate, KilledWhileUnpackingUnpacksAgainOnTheNextStart) {
    server.SetBlockDelay(std::chrono::milliseconds(0));
    ASSERT_NO_FATAL_FAILURE(KillWhen([&](auto&) { return Unpacked() > 0; }, [&] {
        return Unpacked() > 0 && Unpacked() < static_cast<size_t>(kFiles) && Saved() == Total() && !NumberWritten();
    }));
    const size_t before = server.Ranges().size();
    const std::string output = Recover();
    EXPECT_EQ(server.Ranges().size(), before) << "the complete save file is not fetched again";
    EXPECT_NE(output.find("!!!Download Prepare Error: SizeLocal-" + std::to_string(Total())), std::string::npos) << output;
}

TEST_F(KilledUpdate, KilledBeforeThePatchNumberIsWrittenEndsComplete) {
    server.SetBlockDelay(std::chrono::milliseconds(0));
    // Every file is in place; the flush and the number follow the last unpacked entry.
    ASSERT_NO_FATAL_FAILURE(KillWhen(
        [](auto& game) { return game.Output().find("LoadingUI: Unpacking resources:100.00%") != std::string::npos; },
        [&] { return Unpacked() == static_cast<size_t>(kFiles) && !NumberWritten(); }));
    // The save file goes just before the number: a start that still finds it checks it again, one
    // that does not fetches the archive again.
    const bool saved = Saved() == Total();
    const size_t before = server.Ranges().size();
    Recover();
    const auto ranges = server.Ranges();
    if (saved) {
        EXPECT_EQ(ranges.size(), before);
    } else {
        ASSERT_EQ(ranges.size(), before + 1);
        EXPECT_EQ(ranges.back(), "-");
    }
}
