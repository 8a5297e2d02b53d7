#include <gtest/gtest.h>
#include <zlib.h>

#include "support/HttpServer.h"
#include "support/RefusedPort.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "WebRequestServer.h"
#include "engine/core/Object.h"
#include "engine/web/HttpClient.h"
#include "engine/web/LoopbackHook.h"
#include "engine/web/WebRequest.h"

using Engine::HttpClient;
using Failure = Engine::HttpClient::Failure;
using LoopbackServer = TestSupport::HttpServer;  // the loopback server these tests start

namespace {

// zlib-wrapped deflate, the HTTP "deflate" content encoding.
std::string Deflate(const std::string& data) {
    // compressBound gives the worst case for the buffer. compress then overwrites size with the
    // length really used, and the resize below cuts off the rest.
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()), data.size()), Z_OK);
    out.resize(size);
    return out;
}

// Makes text in which a wrong offset shows. Steps of 7 visit all 26 letters, as 7 and 26 share no
// factor, and i / 26 shifts each following run by one: index 0 is 'a', index 1 is 'h', index 26 is
// 'b' instead of 'a' again.
std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return s;
}

class HttpClientTest : public ::testing::Test {
protected:
    // All routes are added before Start, so no request can arrive while the routing table is still
    // changing.
    void SetUp() override {
        auto& s = server_.http();
        // In seconds: bounds how long an idle kept-alive connection can occupy a server thread.
        s.set_keep_alive_timeout(1);
        s.Get("/file", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_content(file_, "application/octet-stream");  // the server answers ranges itself
        });
        // A text answer: the server gzips it itself for a client that accepts gzip.
        s.Post("/gzip", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_content(Pattern(4000) + req.body, "text/plain");
        });
        // Not a text type, so the server leaves the body encoded as it is.
        s.Post("/deflate", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_header("Content-Encoding", "deflate");
            res.set_content(Deflate(Pattern(4000) + req.body), "application/octet-stream");
        });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        WebTest::AddDropRoute(s, "/drop");
        WebTest::AddStallRoute(s, "/stall", release_);
        server_.Start();
    }
    void TearDown() override {
        // Set before Stop, so that a handler waiting in the stall route can finish instead of
        // holding up the shutdown.
        release_ = true;
        Engine::LoopbackHook::Reset();
        server_.Stop();
    }

    // Called on server threads, possibly several at once, hence the lock.
    void Record(const httplib::Request& req) {
        std::lock_guard lock(mutex_);
        seen_.push_back(req);
    }
    // Returns a copy, so the caller can go through it while handlers may still be adding.
    std::vector<httplib::Request> Seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

    const std::string file_ = Pattern(1000);
    LoopbackServer server_;
    // Shared with the stall route on a server thread while the test thread sets it, hence atomic.
    std::atomic<bool> release_{false};
    std::mutex mutex_;
    std::vector<httplib::Request> seen_;
};

TEST_F(HttpClientTest, RangeGetStreamsTheRestWithItsHead) {
    auto client = HttpClient::Get(server_.Url("/file"));
    // The file has 1000 bytes, so starting at 300 leaves 700, sent as the open range "bytes=300-".
    client.SetRange(300);
    client.SetUserAgent("Mozilla/5.0");
    client.SetRequestHeader("X-Token", "abc");
    client.SetConnectTimeout(20000);
    client.SetReadWriteTimeout(20000);

    std::vector<std::string> steps;
    std::string body;
    const auto r = client.Send(
        [&](const char* data, size_t n) {
            steps.push_back("body");
            body.append(data, n);
            return true;
        },
        [&](const HttpClient::Response& head) {
            steps.push_back("head " + std::to_string(head.status) + " " + std::to_string(head.contentLength));
            return true;
        });

    EXPECT_FALSE(r.failed()) << r.error;
    EXPECT_EQ(r.status, 206);
    EXPECT_EQ(r.reason(), "Partial Content");
    EXPECT_EQ(r.contentLength, 700);
    // Asked for in lower case on purpose: header names do not depend on case.
    EXPECT_EQ(r.GetHeader("content-range"), "bytes 300-999/1000");
    EXPECT_EQ(body, file_.substr(300));
    EXPECT_TRUE(r.body.empty());  // it went to the handler
    // The body may arrive in any number of pieces, so only the leading head step and a minimum
    // count can be fixed.
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps.front(), "head 206 700");
    const auto seen = Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].get_header_value("Range"), "bytes=300-");
    EXPECT_EQ(seen[0].get_header_value("User-Agent"), "Mozilla/5.0");
    EXPECT_EQ(seen[0].get_header_value("X-Token"), "abc");
    // Compression is announced only after SetAcceptEncodings(true), which this request did not
    // call.
    EXPECT_FALSE(seen[0].has_header("Accept-Encoding"));

    // Without a range or a body handler: the whole file, kept in the response.
    const auto whole = HttpClient::Get(server_.Url("/file")).Send();
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, file_);
}

TEST_F(HttpClientTest, EncodedAnswersArriveDecoded) {
    for (std::string encoding : {"gzip", "deflate"}) {
        SCOPED_TRACE(encoding);
        auto client = HttpClient::Post(server_.Url("/" + encoding), "{\"q\":1}");
        client.SetRequestHeader("Content-Type", "application/json");
        client.SetAcceptEncodings(true);
        const auto r = client.Send();
        EXPECT_FALSE(r.failed()) << r.error;
        EXPECT_EQ(r.status, 200);
        // The header is left as the server sent it although the body is already decoded, so
        // callers must not decode a second time.
        EXPECT_EQ(r.GetHeader("Content-Encoding"), encoding);
        EXPECT_LT(r.contentLength, 4000);  // what crossed the wire was packed
        EXPECT_EQ(r.body, Pattern(4000) + "{\"q\":1}");
        // Requests add up over the loop, so the last one belongs to this encoding.
        const auto seen = Seen().back();
        EXPECT_EQ(seen.get_header_value("Accept-Encoding"), "gzip, deflate");
        EXPECT_EQ(seen.get_header_value("Content-Type"), "application/json");
    }
}

TEST_F(HttpClientTest, ErrorStatusIsAnAnswerNotAFailure) {
    const auto r = HttpClient::Get(server_.Url("/missing")).Send();
    // failed() is about the transfer; a 404 that arrives complete has to be judged by its status.
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.reason(), "Not Found");
    EXPECT_EQ(r.body, "nope");
}

// One hook for both clients: a mapped name reaches the local server under that name, a host
// marked unresolvable fails as a name resolution without any request.
TEST_F(HttpClientTest, TheLoopbackHookRoutesBothClients) {
    // Mapped in mixed case and requested in lower case: the hook has to compare names without
    // regard to case.
    Engine::LoopbackHook::MapHost("Updates.Example.com", static_cast<uint16_t>(server_.port()));
    Engine::LoopbackHook::FailResolve("nowhere.test");

    const auto blocking = HttpClient::Get("http://updates.example.com/file").Send();
    EXPECT_EQ(blocking.status, 200);
    EXPECT_EQ(blocking.body, file_);
    auto pumped = Engine::WebRequest::Get("http://updates.example.com/file");
    pumped->Send();
    ASSERT_TRUE(WebTest::PumpUntilDone(*pumped));
    EXPECT_EQ(pumped->result(), Engine::WebRequest::Result::Success);
    auto seen = Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].get_header_value("Host"), "updates.example.com");
    EXPECT_EQ(seen[1].get_header_value("Host"), "updates.example.com");

    const auto failed = HttpClient::Get("http://NOWHERE.test/file").Send();
    EXPECT_EQ(failed.failure, Failure::NameResolution);
    EXPECT_EQ(failed.error, Engine::WebRequest::kCannotResolve);
    // No response ever began, so the status stays 0.
    EXPECT_EQ(failed.status, 0);
    auto pumpedFail = Engine::WebRequest::Get("http://nowhere.test/file");
    pumpedFail->Send();
    ASSERT_TRUE(WebTest::PumpUntilDone(*pumpedFail));
    EXPECT_EQ(pumpedFail->error(), Engine::WebRequest::kCannotResolve);
    // Still the two requests from before: neither failed lookup reached the server.
    EXPECT_EQ(Seen().size(), 2u);

    Engine::LoopbackHook::Reset();
    EXPECT_EQ(Engine::LoopbackHook::Lookup("nowhere.test").unresolvable, false);
    // Port 0 stands for "not mapped".
    EXPECT_EQ(Engine::LoopbackHook::Lookup("updates.example.com").port, 0);
}

TEST_F(HttpClientTest, FailuresAreToldApart) {
    TestSupport::RefusedPort refused;
    Engine::LoopbackHook::FailResolve("nowhere.test");
    const struct {
        std::string url;
        int readWriteTimeoutMs;
        Failure failure;
        std::string error;  // fragment
        std::string bodyStart;
    } cases[] = {
        {"http://nowhere.test/x", 0, Failure::NameResolution, "Cannot resolve destination host", ""},
        {"http://127.0.0.1:" + std::to_string(refused.port()) + "/x", 0, Failure::ConnectFailure,
         "Cannot connect to destination host", ""},
        // The stall would end after 5 s as a closed connection; the time-out must come first.
        {server_.Url("/stall"), 300, Failure::Timeout, "Request timeout", "0123456789"},
        {server_.Url("/drop"), 0, Failure::ConnectionClosed, "", std::string(500, 'd')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto client = HttpClient::Get(c.url);
        client.SetReadWriteTimeout(c.readWriteTimeoutMs);
        const auto r = client.Send();
        // Compared by name, so that a mismatch prints readable words instead of enum numbers.
        EXPECT_EQ(HttpClient::FailureName(r.failure), HttpClient::FailureName(c.failure));
        EXPECT_FALSE(r.error.empty());
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        // Whatever arrived before the failure is kept: ten digits ahead of the stall, 500 bytes
        // ahead of the dropped connection.
        EXPECT_EQ(r.body, c.bodyStart);
    }
}

TEST_F(HttpClientTest, HandlersCanStopTheTransfer) {
    size_t bodyCalls = 0;
    // The head handler returns false for a 200, which ends the transfer before any body piece is
    // delivered. The status has been read by then and stays in the result.
    const auto atHead = HttpClient::Get(server_.Url("/file"))
                            .Send([&](const char*, size_t) { return ++bodyCalls, true; },
                                  [](const HttpClient::Response& head) { return head.status != 200; });
    EXPECT_EQ(atHead.failure, Failure::Stopped);
    EXPECT_EQ(atHead.status, 200);
    EXPECT_EQ(bodyCalls, 0u);

    // Here the head passes and the refusal of the first body piece ends the transfer; it is
    // reported as Stopped, with an error text.
    const auto atBody = HttpClient::Get(server_.Url("/file")).Send([](const char*, size_t) { return false; });
    EXPECT_EQ(atBody.failure, Failure::Stopped);
    EXPECT_FALSE(atBody.error.empty());
}

TEST_F(HttpClientTest, AStopEndsTheRunAtOnceAndAStoppedTokenSendsNothing) {
    // The stall sends 10 bytes, then nothing for seconds: without the stop the run would wait it out.
    std::stop_source stop;
    std::atomic<bool> receiving{false};
    HttpClient::Response stalled;
    auto client = HttpClient::Get(server_.Url("/stall"));
    client.SetStopToken(stop.get_token());
    std::thread worker([&] { stalled = client.Send([&](const char*, size_t) { return receiving = true, true; }); });
    ASSERT_TRUE(TestSupport::PollUntil([&] { return receiving.load(); }));
    const auto start = std::chrono::steady_clock::now();
    stop.request_stop();
    worker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(stalled.failure, Failure::Canceled);
    EXPECT_EQ(stalled.error, "Request canceled");

    const size_t before = Seen().size();
    auto again = HttpClient::Get(server_.Url("/file"));
    again.SetStopToken(stop.get_token());
    EXPECT_EQ(again.Send().failure, Failure::Canceled);
    EXPECT_EQ(Seen().size(), before) << "nothing was sent";
}

TEST_F(HttpClientTest, RunsOnSeveralThreadsAtOnce) {
    constexpr int kThreads = 4;
    // Sized up front: each thread writes only its own element and the vector never reallocates, so
    // no lock is needed. The results are read after the joins.
    std::vector<HttpClient::Response> results(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            auto client = HttpClient::Get(server_.Url("/file"));
            // Thread 0 asks for a range from 0, which still counts as a range request and is
            // answered with 206, not 200.
            client.SetRange(static_cast<uint64_t>(i * 100));
            results[i] = client.Send();
        });
    for (auto& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(results[i].status, 206);
        EXPECT_EQ(results[i].body, file_.substr(static_cast<size_t>(i * 100)));
    }
}

TEST(HttpClientHeaders, HeadersThatCouldSmuggleAnotherAreRefused) {
    auto client = HttpClient::Get("http://127.0.0.1:1/");
    EXPECT_THROW(client.SetRequestHeader("Bad Name", "x"), Engine::ArgumentError);
    // A line break inside the value would end this header and begin a second one. The check
    // happens when the header is set, so no connection is needed; an empty value is allowed.
    EXPECT_THROW(client.SetRequestHeader("X-Ok", "a\r\nX-Evil: 1"), Engine::ArgumentError);
    EXPECT_NO_THROW(client.SetRequestHeader("X-Ok", ""));
}

}  // namespace
