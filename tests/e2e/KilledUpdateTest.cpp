// A player's phone may kill the game at any moment of the hot update. Killed during the download, the
// next start resumes the archive from its save file; killed while unpacking, the next start unpacks
// it again. Either way the tree ends correct with the right patch number.
#include <gtest/gtest.h>
#include <httplib.h>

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
#include "support/TempDir.h"

namespace fs = std::filesystem;
using TestSupport::BinPath;
using TestSupport::ReadFile;
using TestSupport::WriteFile;

namespace {

constexpr int kFiles = 4000;

// An update server on 127.0.0.1 whose archive can be served slowly.
class SlowServer {
public:
    SlowServer(std::string archive, nlohmann::json entry) : archive_(std::move(archive)), entry_(std::move(entry)) {
        http_.Get(R"(/resource2\.php)", [this](const httplib::Request&, httplib::Response& res) {
            nlohmann::json reply = {{"apk_version", "1"},
                                    {"host", "http://127.0.0.1:" + std::to_string(port_) + "/"},
                                    {"current", {{"resversion", "2"}}},
                                    {"resources", {entry_}}};
            res.set_content(reply.dump(), "application/json");
        });
        http_.Get("/1to2.zip", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex_);
                ranges_.push_back(req.get_header_value("Range"));
            }
            res.set_content_provider(archive_.size(), "application/zip",
                                     [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                         size_t n = std::min<size_t>(length, 64 * 1024);
                                         if (slow_) std::this_thread::sleep_for(std::chrono::milliseconds(15));
                                         sink.write(archive_.data() + offset, n);
                                         return true;
                                     });
        });
        port_ = http_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http_.listen_after_bind(); });
    }
    ~SlowServer() {
        http_.stop();
        thread_.join();
    }
    int port() const { return port_; }
    void SetSlow(bool slow) { slow_ = slow; }
    std::vector<std::string> ranges() {
        std::lock_guard lock(mutex_);
        return ranges_;
    }

private:
    httplib::Server http_;
    std::thread thread_;
    int port_ = 0;
    std::string archive_;
    nlohmann::json entry_;
    std::atomic<bool> slow_{true};
    std::mutex mutex_;
    std::vector<std::string> ranges_;
};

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
        server = std::make_unique<SlowServer>(ReadFile(dir / "1to2.zip"), entry);

        fs::copy(fs::path(SHELL_BINARY_DIR) / "sample/package", dir / "package", fs::copy_options::recursive);
        WriteFile(dir / "package/res/internal/configurl.txt",
                  nlohmann::json{{"downLoadServerUrl", "http://127.0.0.1:" + std::to_string(server->port()) + "/"},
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
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end && p.Running()) {
            if (pred()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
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
        for (int i : {0, 1234, kFiles - 1}) {
            const std::string rel = "res/blob/" + std::to_string(i) + ".bytes";
            EXPECT_EQ(ReadFile(dir / "data/data" / rel), ReadFile(dir / "patch" / rel)) << rel;
        }
    }

    TestSupport::TempDir dir;
    nlohmann::json entry;
    std::unique_ptr<SlowServer> server;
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

    server->SetSlow(false);
    auto game = Launch("second.log");
    ASSERT_TRUE(Until(*game, [&] { return fs::exists(dir / "data/data/data/res/version.txt"); })) << game->Output();
    game->Signal(SIGTERM);
    game->Wait();
    auto ranges = server->ranges();
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0], "");
    // The save file may have grown a little after the size was read, never shrunk.
    ASSERT_EQ(ranges[1].rfind("bytes=", 0), 0u) << ranges[1];
    EXPECT_GE(std::stoull(ranges[1].substr(6)), kept);
    ExpectCompleteTree();
}

TEST_F(KilledUpdate, KilledWhileUnpackingUnpacksAgainOnTheNextStart) {
    server->SetSlow(false);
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
    // No torn or temporary file is left behind.
    for (auto& e : fs::recursive_directory_iterator(dir / "data/data")) {
        if (!e.is_regular_file()) continue;
        EXPECT_EQ(e.path().string().find("~tmp"), std::string::npos) << e.path();
    }
}
