// How the bytes that the network thread receives reach the handlers on the main thread: in order,
// within the budget of each pump, held back (the transfer paused) while the main thread is behind,
// and dropped when the request ends early.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "WebRequestServer.h"
#include "engine/core/Log.h"
#include "engine/web/WebRequest.h"
#include "engine/web/WebTransfer.h"

using Engine::WebRequest;
using Result = Engine::WebRequest::Result;

namespace {

// The byte at each offset of the served bodies, so a block out of place or lost shows.
uint8_t PatternAt(size_t i) { return static_cast<uint8_t>((i * 7) ^ (i >> 12)); }

// Checks each block against the pattern and records what one pump handed over.
class PatternHandler : public Engine::DownloadHandler {
public:
    bool ReceiveData(const uint8_t* data, size_t length) override {
        for (size_t k = 0; k < length; ++k)
            if (data[k] != PatternAt(received + k)) {
                ++wrongBytes;
                break;
            }
        received += length;
        thisPump += length;
        if (throwAfter && received >= throwAfter) throw std::runtime_error("handler broke");
        return true;
    }
    void CompleteContent() override {
        ++completions;
        if (throwOnComplete) throw std::runtime_error("complete broke");
    }

    size_t received = 0;
    size_t thisPump = 0;
    size_t wrongBytes = 0;
    int completions = 0;
    size_t throwAfter = 0;
    bool throwOnComplete = false;
};

class WebRequestDeliveryTest : public ::testing::Test {
protected:
    static constexpr size_t kLarge = 48u << 20;

    void SetUp() override {
        // Serves /pattern/N: N bytes of the pattern.
        server_.http().Get(R"(/pattern/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const size_t size = std::stoull(req.matches[1]);
            res.set_content_provider(size, "application/octet-stream", [](size_t offset, size_t length, httplib::DataSink& sink) {
                std::vector<uint8_t> block(std::min<size_t>(length, 256 << 10));
                for (size_t k = 0; k < block.size(); ++k) block[k] = PatternAt(offset + k);
                return sink.write(reinterpret_cast<const char*>(block.data()), block.size());
            });
        });
        server_.Start();
    }
    void TearDown() override {
        WebRequest::SetDeliveryBudget(WebRequest::kDefaultBudgetBytes, WebRequest::kDefaultBudgetSeconds);
        server_.Stop();
    }

    std::shared_ptr<WebRequest> Send(size_t size, std::shared_ptr<PatternHandler> handler) {
        auto r = WebRequest::Get(server_.Url("/pattern/" + std::to_string(size)));
        r->SetDownloadHandler(std::move(handler));
        r->Send();
        return r;
    }

    TestSupport::HttpServer server_;
};

TEST_F(WebRequestDeliveryTest, EachPumpStaysWithinTheByteBudgetAndTheBodyArrivesInOrder) {
    constexpr size_t kBudget = 1u << 20;
    constexpr size_t kSize = 8u << 20;
    WebRequest::SetDeliveryBudget(kBudget, 10.0);
    auto h = std::make_shared<PatternHandler>();
    auto r = Send(kSize, h);
    size_t pumpsWithData = 0, largest = 0;
    ASSERT_TRUE(TestSupport::PollUntil([&] { return r->IsDone(); }, [&] {
        h->thisPump = 0;
        WebRequest::PumpAll();
        largest = std::max(largest, h->thisPump);
        if (h->thisPump) ++pumpsWithData;
    }));
    EXPECT_EQ(r->result(), Result::Success);
    EXPECT_EQ(h->received, kSize);
    EXPECT_EQ(h->wrongBytes, 0u);
    EXPECT_EQ(h->completions, 1);
    EXPECT_LE(largest, kBudget);
    EXPECT_GE(pumpsWithData, kSize / kBudget);
}

TEST_F(WebRequestDeliveryTest, AFullQueuePausesTheTransferUntilTheMainThreadCatchesUp) {
    // One block a pump: the network side is far ahead and must wait.
    WebRequest::SetDeliveryBudget(1, 10.0);
    const size_t before = Engine::ChunkPool::Shared().InUse();
    auto h = std::make_shared<PatternHandler>();
    auto r = Send(kLarge, h);
    // Nobody takes the data: the queue fills up.
    ASSERT_TRUE(TestSupport::PollUntil(
        [&] { return Engine::ChunkPool::Shared().InUse() - before >= Engine::WebTransfer::kQueueChunks; }));
    size_t most = 0;
    ASSERT_TRUE(TestSupport::PollUntil([&] { return r->IsDone(); }, [&] {
        most = std::max(most, Engine::ChunkPool::Shared().InUse() - before);
        WebRequest::PumpAll();
    }, std::chrono::seconds(60)));
    EXPECT_EQ(r->result(), Result::Success);
    EXPECT_EQ(h->received, kLarge);
    EXPECT_EQ(h->wrongBytes, 0u);
    // The rest of the body waited for room (the block in delivery aside).
    EXPECT_LE(most, Engine::WebTransfer::kQueueChunks + 1);
    EXPECT_TRUE(TestSupport::PollUntil([&] { return Engine::ChunkPool::Shared().InUse() == before; }));
}

TEST_F(WebRequestDeliveryTest, EndingARequestWhileDataIsQueuedDropsTheRest) {
    WebRequest::SetDeliveryBudget(64u << 10, 10.0);
    const size_t before = Engine::ChunkPool::Shared().InUse();
    struct Case {
        const char* name;
        bool release;  // the owner lets go instead of aborting
    } cases[] = {{"abort", false}, {"release", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto h = std::make_shared<PatternHandler>();
        auto r = Send(kLarge, h);
        // Data waits in the queue: the network thread has taken well more than was handed over.
        ASSERT_TRUE(WebTest::PumpUntil([&] { return h->received > 0; }));
        ASSERT_TRUE(TestSupport::PollUntil([&] { return Engine::ChunkPool::Shared().InUse() - before >= 4; }));
        const size_t seen = h->received;
        if (c.release) {
            r.reset();
        } else {
            r->Abort();
            EXPECT_TRUE(r->IsDone());
            EXPECT_EQ(r->error(), "Request aborted");
        }
        EXPECT_EQ(WebRequest::ActiveCount(), 0u);
        for (int i = 0; i < 20; ++i) WebRequest::PumpAll();
        EXPECT_EQ(h->received, seen);
        EXPECT_EQ(h->completions, 0);
        // The queued chunks go back to the pool once the network thread has let go.
        EXPECT_TRUE(TestSupport::PollUntil([&] { return Engine::ChunkPool::Shared().InUse() == before; }));
    }
}

TEST_F(WebRequestDeliveryTest, AThrowingHandlerIsLoggedAndStopsOnlyItsOwnRequest) {
    Engine::LogCapture log;
    auto broken = std::make_shared<PatternHandler>();
    broken->throwAfter = 1;
    auto r = Send(4u << 20, broken);
    auto lateBreak = std::make_shared<PatternHandler>();
    lateBreak->throwOnComplete = true;
    auto other = Send(3u << 20, lateBreak);
    ASSERT_TRUE(WebTest::PumpUntil([&] { return r->IsDone() && other->IsDone(); }));

    EXPECT_EQ(r->result(), Result::DataProcessingError);
    EXPECT_EQ(broken->completions, 0);
    EXPECT_LT(broken->received, size_t(4u << 20));
    EXPECT_EQ(log.Count("handler broke"), 1u);

    // Its completion step threw after the whole body was in: the request still succeeded.
    EXPECT_EQ(other->result(), Result::Success);
    EXPECT_EQ(lateBreak->received, size_t(3u << 20));
    EXPECT_EQ(lateBreak->wrongBytes, 0u);
    EXPECT_EQ(log.Count("complete broke"), 1u);
}

}  // namespace
