// Worker requests against a peer that trickles its answer (one byte every 500 ms, for far longer
// than any deadline here, so the read-write time-out never fires): a quit must not wait for them,
// and a cancelled request must not report success.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "app/AppFacade.h"
#include "app/Loom.h"
#include "app/ThreadManager.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "support/HttpServer.h"
#include "support/PollUntil.h"
#include "support/ScriptWaitHost.h"
#include "support/TempDir.h"

using namespace HostFramework;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using TestSupport::PollUntil;

namespace {

// Sends one byte every 500 ms on every request, 12 in all (6 s, far past every deadline here, yet
// a request that ignores its cancel ends instead of hanging the test); counts requests and bytes.
class TricklingPeer {
public:
    static constexpr int kBytes = 12;

    TricklingPeer() {
        auto trickle = [this](const httplib::Request&, httplib::Response& res) {
            requests_.fetch_add(1);
            res.set_chunked_content_provider("application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
                if (offset >= kBytes) {
                    sink.done();
                    return true;
                }
                if (!sink.write("t", 1)) return false;
                sent_.fetch_add(1);
                std::unique_lock lock(mutex_);
                // Paced by the peer's clock, not the test's: it stops at once when told to.
                return !wake_.wait_for(lock, 500ms, [this] { return stopping_; });
            });
        };
        server_.http().Get("/trickle", trickle);
        server_.http().Post("/trickle", trickle);
        server_.Start();
    }
    ~TricklingPeer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        server_.Stop();
    }
    std::string Url() const { return server_.Url("/trickle"); }
    int requests() const { return requests_.load(); }
    int sent() const { return sent_.load(); }

private:
    TestSupport::HttpServer server_;
    std::atomic<int> requests_{0};
    std::atomic<int> sent_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
};

class ThreadEventQuitTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppFacade::Instance().AddManager<ThreadManager>("ThreadManager");
        Loom::Initialize(gameManager);
        // The script host lives apart from the managers, so it outlives the GameManager's end.
        lua = std::make_unique<TestSupport::ScriptState>(scriptHost);
        lua->Set("url", peer.Url());
        lua->Set("target", (dir / "dl/file.bin").string());
    }
    void TearDown() override {
        lua.reset();
        AppFacade::Instance().RemoveAllManger();
    }

    // Starts a worker download and a worker post of the trickle and waits until both receive bytes.
    void StartBothRequests() {
        lua->Eval(R"(
            local E = HostFramework.ThreadEvents
            download = E.Download(url, target, 0, nil, function(json) downloaded = json end, nil)
            post = E.Post(url, "body", "text/plain", function(json) posted = json end)
        )");
        ASSERT_TRUE(PollUntil([&] { return peer.requests() == 2 && peer.sent() >= 3; }));
    }

    TestSupport::TempDir dir;
    TricklingPeer peer;
    Engine::Runtime rt;
    Engine::SceneObject* gameManager = Engine::SceneObject::Create("GameManager");
    Engine::SceneObject* scriptHost = Engine::SceneObject::Create("ScriptHost");
    std::unique_ptr<TestSupport::ScriptState> lua;
};

}  // namespace

TEST_F(ThreadEventQuitTest, DestroyingTheGameManagerDuringTricklingRequestsEndsWithinOneSecond) {
    StartBothRequests();
    const auto start = std::chrono::steady_clock::now();
    Engine::DestroyImmediate(gameManager);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, 1s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    EXPECT_TRUE(lua->Eval("return download.finished and download.canceled and post.finished and post.canceled").AsBool());
    EXPECT_FALSE(fs::exists(dir / "dl/file.bin")) << "a cancelled download is never installed";
}

TEST_F(ThreadEventQuitTest, ACancelledRequestReportsAFailureAndKeepsWhatItGotForAResume) {
    StartBothRequests();
    lua->Eval("download:Cancel() post:Cancel()");
    ASSERT_TRUE(PollUntil([&] { return lua->Eval("return downloaded ~= nil and posted ~= nil").AsBool(); },
                          [&] { rt.StepFrames(1, 0.02f); }, 3s));
    for (const char* name : {"downloaded", "posted"}) {
        SCOPED_TRACE(name);
        const auto json = nlohmann::json::parse(lua->Eval(std::string("return ") + name).AsText());
        EXPECT_EQ(json.at("errorCode").get<int>(), 1003) << json.dump();
        EXPECT_EQ(json.at("response").get<std::string>(), "");
        EXPECT_EQ(json.at("errorMessage").get<std::string>(), "Request canceled");
    }
    EXPECT_FALSE(fs::exists(dir / "dl/file.bin"));
    const std::string kept = TestSupport::ReadFile(dir / "dl/file.bin.temp");
    EXPECT_FALSE(kept.empty());
    EXPECT_EQ(kept, std::string(kept.size(), 't'));
}
