#include <gtest/gtest.h>

#include "support/RefusedPort.h"
#include "support/TempDir.h"

#include <atomic>
#include <string>
#include <vector>

#include "WebRequestServer.h"
#include "engine/web/WebRequest.h"

using Engine::WebRequest;
using Result = Engine::WebRequest::Result;
using WebTest::PumpUntilDone;

namespace {

// Records the order of the handler steps and what arrived.
class RecordingHandler : public Engine::DownloadHandler {
public:
    // The abort comes before the return value is worked out, so a request can be ended from inside
    // its own callback. The return value refuses once the body has reached refuseAfter bytes: with
    // 1, the first block that holds a byte is kept in body and then refused.
    bool ReceiveData(const uint8_t* data, size_t length) override {
        steps.push_back("data");
        body.append(reinterpret_cast<const char*>(data), length);
        if (abortOnData) abortOnData->Abort();
        return body.size() < refuseAfter;
    }
    void ReceiveContentLength(uint64_t length) override {
        steps.push_back("length");
        announced = length;
    }
    void CompleteContent() override { steps.push_back("complete"); }

    // One entry per call, so a body that comes in several blocks leaves several "data" entries;
    // tests check the first and last entry and count "complete".
    std::vector<std::string> steps;
    std::string body;
    uint64_t announced = 0;
    // The default is out of reach for a real body, so a handler refuses only when a test lowers
    // it.
    size_t refuseAfter = SIZE_MAX;
    // Not owned: the test has to keep the request alive while it pumps. Null means no abort.
    WebRequest* abortOnData = nullptr;
};

class WebRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& s = server_.http();
        s.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Reply", "yes");
            res.set_content("hello world", "text/plain");
        });
        s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Got-Type", req.has_header("Content-Type") ? req.get_header_value("Content-Type") : "<none>");
            res.set_header("X-Got-Test", req.get_header_value("X-Test"));
            res.set_header("X-Got-Host", req.get_header_value("Host"));
            res.set_content(req.body, "application/octet-stream");
        });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(3 << 20, 'b'), "application/octet-stream");
        });
        WebTest::AddDropRoute(s, "/drop");
        WebTest::AddStallRoute(s, "/stall", release_);
        WebTest::AddSilentRoute(s, "/silent", release_);
        s.Get("/to-silent", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/silent", 302); });
        server_.Start();
    }
    void TearDown() override {
        release_ = true;
        WebRequest::TestHook::Reset();
        server_.Stop();
    }

    // Uses EXPECT, since gtest's ASSERT macros can't return from a function with a result. After a
    // timeout the test therefore goes on with a request that isn't done.
    std::shared_ptr<WebRequest> Run(const std::string& path, std::shared_ptr<Engine::DownloadHandler> h = nullptr) {
        auto r = WebRequest::Get(server_.Url(path));
        if (h) r->SetDownloadHandler(h);
        r->Send();
        EXPECT_TRUE(PumpUntilDone(*r));
        return r;
    }

    TestSupport::HttpServer server_;
    // Atomic because the test thread sets it while a server thread reads it.
    std::atomic<bool> release_{false};
};

TEST_F(WebRequestTest, GetStreamsBodyThroughHandlerInOrder) {
    auto h = std::make_shared<RecordingHandler>();
    auto r = Run("/hello", h);
    EXPECT_EQ(r->result(), Result::Success);
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->responseCode(), 200);
    EXPECT_EQ(h->body, "hello world");
    EXPECT_EQ(h->announced, 11u);
    // At least three, not exactly: length, one or more data blocks, complete.
    ASSERT_GE(h->steps.size(), 3u);
    EXPECT_EQ(h->steps.front(), "length");
    EXPECT_EQ(h->steps.back(), "complete");
    EXPECT_EQ(std::count(h->steps.begin(), h->steps.end(), "complete"), 1);
    // The server sent "X-Reply"; the lookup has to ignore case.
    EXPECT_EQ(r->GetResponseHeader("x-reply"), "yes");
    EXPECT_EQ(r->GetResponseHeader("Content-Length"), "11");
    EXPECT_EQ(WebRequest::ActiveCount(), 0u);
}

TEST_F(WebRequestTest, BufferHandlerKeepsLargeBodyAndHeadHasNone) {
    auto buffer = std::make_shared<Engine::DownloadHandlerBuffer>();
    auto r = Run("/big", buffer);
    EXPECT_EQ(r->result(), Result::Success);
    EXPECT_EQ(buffer->GetData().size(), size_t(3 << 20));
    // Together with the size this proves the content: 3 << 20 is 3145728 bytes, and none of them
    // differs from 'b'.
    EXPECT_EQ(buffer->GetData().find_first_not_of('b'), std::string_view::npos);
    EXPECT_FLOAT_EQ(buffer->GetProgress(), 1.0f);

    auto head = WebRequest::Head(server_.Url("/hello"));
    auto headBody = std::make_shared<Engine::DownloadHandlerBuffer>();
    head->SetDownloadHandler(headBody);
    head->Send();
    ASSERT_TRUE(PumpUntilDone(*head));
    EXPECT_EQ(head->result(), Result::Success);
    EXPECT_EQ(head->responseCode(), 200);
    // A HEAD reply announces the length GET would have, 11 for "hello world", yet no byte of it
    // may reach the handler.
    EXPECT_EQ(head->GetResponseHeader("Content-Length"), "11");
    EXPECT_TRUE(headBody->GetData().empty());
}

TEST_F(WebRequestTest, PostSendsBodyAndOnlyTheHeadersSet) {
    // The explicit length of 10 keeps the bytes after the embedded NUL; without it the string
    // would end after "a". The echo then shows that the body is sent by length, not as a C string.
    const std::string body("a\0b{\"k\":1}", 10);
    struct Case {
        std::string contentType;  // empty: none set
        std::string seen;
    } cases[] = {{"application/json", "application/json"}, {"", "<none>"}};
    for (const auto& c : cases) {
        auto r = WebRequest::Post(server_.Url("/echo"), body);
        if (!c.contentType.empty()) r->SetRequestHeader("Content-Type", c.contentType);
        r->SetRequestHeader("X-Test", "one");
        r->SetRequestHeader("x-test", "two");  // same name: replaces
        auto buffer = std::make_shared<Engine::DownloadHandlerBuffer>();
        r->SetDownloadHandler(buffer);
        r->Send();
        ASSERT_TRUE(PumpUntilDone(*r));
        EXPECT_EQ(r->result(), Result::Success);
        EXPECT_EQ(buffer->GetData(), body);
        EXPECT_EQ(r->GetResponseHeader("X-Got-Type"), c.seen);
        EXPECT_EQ(r->GetResponseHeader("X-Got-Test"), "two");
    }
}

// A drop after the headers keeps the status already received, so /drop expects 200 along with
// ConnectionError. Where no reply came at all, the status is 0.
TEST_F(WebRequestTest, FailuresHaveTheirKindStatusAndText) {
    WebRequest::TestHook::FailResolve("nowhere.test");
    // Declared outside the loop so that it lives until the case using its port has run.
    TestSupport::RefusedPort refused;
    const std::string refusedUrl = "http://127.0.0.1:" + std::to_string(refused.port()) + "/x";

    struct Case {
        std::string url;
        Result result;
        long status;
        std::string error;  // fragment
    } cases[] = {
        {server_.Url("/missing"), Result::ProtocolError, 404, "404"},
        {server_.Url("/drop"), Result::ConnectionError, 200, ""},
        {"http://nowhere.test/x", Result::ConnectionError, 0, "Cannot resolve destination host"},
        {refusedUrl, Result::ConnectionError, 0, "Cannot connect to destination host"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto r = WebRequest::Get(c.url);
        r->SetDownloadHandler(std::make_shared<Engine::DownloadHandlerBuffer>());
        r->Send();
        ASSERT_TRUE(PumpUntilDone(*r));
        EXPECT_EQ(r->result(), c.result);
        EXPECT_EQ(r->responseCode(), c.status);
        EXPECT_FALSE(r->error().empty());
        EXPECT_NE(r->error().find(c.error), std::string::npos) << r->error();
    }
    // The resolve failure text is exact, since callers compare it.
    auto r = WebRequest::Get("http://NOWHERE.test/y");
    // The host is in capitals here, while the hook was given it in lower case; the text must come
    // out the same.
    r->Send();
    ASSERT_TRUE(PumpUntilDone(*r));
    EXPECT_EQ(r->error(), WebRequest::kCannotResolve);
}

TEST_F(WebRequestTest, MappedHostReachesLocalServerUnderItsName) {
    // The URL names no port, so the mapping supplies both the address and the server's real port.
    // The Host header must still carry the name from the URL.
    WebRequest::TestHook::MapHost("update.example.com", static_cast<uint16_t>(server_.port()));
    auto r = WebRequest::Post("http://update.example.com/echo", "x");
    auto buffer = std::make_shared<Engine::DownloadHandlerBuffer>();
    r->SetDownloadHandler(buffer);
    r->Send();
    ASSERT_TRUE(PumpUntilDone(*r));
    EXPECT_EQ(r->result(), Result::Success);
    EXPECT_EQ(buffer->GetData(), "x");
    EXPECT_EQ(r->GetResponseHeader("X-Got-Host"), "update.example.com");
}

TEST_F(WebRequestTest, HandlerRefusalStopsTransferAsDataProcessingError) {
    auto h = std::make_shared<RecordingHandler>();
    // The very first block is refused, so the 3 MiB body stays incomplete and the completion step
    // must not run.
    h->refuseAfter = 1;
    auto r = Run("/big", h);
    EXPECT_EQ(r->result(), Result::DataProcessingError);
    EXPECT_LT(h->body.size(), size_t(3 << 20));
    EXPECT_EQ(std::count(h->steps.begin(), h->steps.end(), "complete"), 0);

    // An error status wins over the refusal: callers need the status.
    auto h404 = std::make_shared<RecordingHandler>();
    // With 0 even the first block of the 404 page is refused.
    h404->refuseAfter = 0;
    auto r404 = Run("/missing", h404);
    EXPECT_EQ(r404->result(), Result::ProtocolError);
    EXPECT_EQ(r404->responseCode(), 404);
}

TEST_F(WebRequestTest, AbortEndsAtOnceOrRightAfterTheCallback) {
    auto h = std::make_shared<RecordingHandler>();
    auto r = WebRequest::Get(server_.Url("/stall"));
    r->SetDownloadHandler(h);
    r->Send();
    // The route sends 10 of the 1000 bytes it announced and then waits, so at this point the
    // request is surely in mid-transfer.
    ASSERT_TRUE(WebTest::PumpUntil([&] { return h->body.size() == 10; }));
    EXPECT_FALSE(r->IsDone());
    r->Abort();
    // No pump runs between the abort and this check: the request has to end within Abort itself.
    EXPECT_TRUE(r->IsDone());
    EXPECT_EQ(r->result(), Result::ConnectionError);
    EXPECT_EQ(r->error(), "Request aborted");
    EXPECT_EQ(WebRequest::ActiveCount(), 0u);
    r->Abort();  // harmless once ended
    EXPECT_EQ(r->error(), "Request aborted");

    auto h2 = std::make_shared<RecordingHandler>();
    auto r2 = WebRequest::Get(server_.Url("/stall"));
    // The handler aborts during ReceiveData and still returns true, so the ending comes from the
    // abort and not from a refusal.
    h2->abortOnData = r2.get();
    r2->SetDownloadHandler(h2);
    r2->Send();
    ASSERT_TRUE(PumpUntilDone(*r2));
    EXPECT_EQ(r2->error(), "Request aborted");
    EXPECT_EQ(h2->body.size(), 10u);
}

TEST_F(WebRequestTest, ARunningRequestShowsItsStatusOnceTheHeadIsIn) {
    // Before any body byte: aborting then still reports what the server answered.
    const struct {
        const char* path;
        int redirects;
        long status;  // a followed redirect is not the answer
    } cases[] = {{"/silent", 0, 200}, {"/to-silent", 0, 302}, {"/to-silent", 2, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " redirects " + std::to_string(c.redirects));
        auto r = WebRequest::Get(server_.Url(c.path));
        r->SetRedirectLimit(c.redirects);
        r->Send();
        ASSERT_TRUE(WebTest::PumpUntil([&] { return r->responseCode() != 0 || r->IsDone(); }));
        EXPECT_EQ(r->responseCode(), c.status);
        if (c.redirects == 0 && c.status == 302) continue;  // the redirect's own short body ends it
        EXPECT_FALSE(r->IsDone());
        EXPECT_EQ(r->GetResponseHeader("Content-Length"), "1000");
        r->Abort();
        EXPECT_EQ(r->responseCode(), c.status);
        EXPECT_EQ(r->error(), "Request aborted");
    }
}

TEST_F(WebRequestTest, TimeoutEndsAStalledTransfer) {
    auto r = WebRequest::Get(server_.Url("/stall"));
    r->SetTimeout(1);
    r->Send();
    ASSERT_TRUE(PumpUntilDone(*r, std::chrono::seconds(5)));
    EXPECT_EQ(r->result(), Result::ConnectionError);
    // The text matters here, since a dropped connection gives the same result kind.
    EXPECT_EQ(r->error(), "Request timeout");
}

TEST_F(WebRequestTest, ReleasingARunningRequestDropsItsTransfer) {
    auto h = std::make_shared<RecordingHandler>();
    auto r = WebRequest::Get(server_.Url("/stall"));
    r->SetDownloadHandler(h);
    r->Send();
    ASSERT_TRUE(WebTest::PumpUntil([&] { return h->body.size() == 10; }));
    // The test held the only pointer it was given, and the request must leave the active list at
    // once, without a pump. The handler lives on through h.
    r.reset();
    EXPECT_EQ(WebRequest::ActiveCount(), 0u);
    // The pump goes on serving others.
    auto next = Run("/hello", std::make_shared<Engine::DownloadHandlerBuffer>());
    EXPECT_EQ(next->result(), Result::Success);
}

TEST_F(WebRequestTest, HeadersThatCouldSmuggleAnotherAreRefused) {
    auto r = WebRequest::Get(server_.Url("/hello"));
    // A line break in the value would begin a second header line, X-B. A space or an empty string
    // isn't a valid header name either.
    EXPECT_THROW(r->SetRequestHeader("X-A", "v\r\nX-B: w"), Engine::ArgumentError);
    EXPECT_THROW(r->SetRequestHeader("X A", "v"), Engine::ArgumentError);
    EXPECT_THROW(r->SetRequestHeader("", "v"), Engine::ArgumentError);
    r->Send();
    // A request can be sent only once. The second call throws but leaves the first running, which
    // is then pumped to its end.
    EXPECT_THROW(r->Send(), Engine::ArgumentError);
    ASSERT_TRUE(PumpUntilDone(*r));
}

}  // namespace

// TLS: a server whose certificate nobody vouches for is refused.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstdio>
#include <filesystem>

namespace {

// Writes a fresh self-signed certificate for "localhost" and its key into dir.
void WriteSelfSigned(const std::filesystem::path& dir) {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    // Offsets are in seconds from now, so the certificate is valid for one hour.
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    // Issuer equal to subject makes it self-signed. The name belongs to the certificate and isn't
    // freed separately.
    X509_set_issuer_name(cert, name);
    // Signing comes last because the signature covers the fields set above.
    X509_sign(cert, key, EVP_sha256());
    FILE* f = std::fopen((dir / "cert.pem").c_str(), "wb");
    PEM_write_X509(f, cert);
    std::fclose(f);
    f = std::fopen((dir / "key.pem").c_str(), "wb");
    // No cipher and no passphrase: the key is written unencrypted, so the server can load it
    // without a prompt.
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    X509_free(cert);
    EVP_PKEY_free(key);
}

// The host in the URL matches the certificate's name and the dates are valid, which leaves the
// unknown issuer as the ground for refusal. The handshake fails before any HTTP reply, hence
// status 0 and an empty body.
TEST(WebRequestTls, UntrustedPeerIsAConnectionError) {
    TestSupport::TempDir temp;
    const std::filesystem::path& dir = temp.path();
    WriteSelfSigned(dir);
    auto ssl = std::make_unique<httplib::SSLServer>((dir / "cert.pem").c_str(), (dir / "key.pem").c_str());
    ASSERT_TRUE(ssl->is_valid());
    // The route is added before the move below, which leaves ssl null.
    ssl->Get("/secret", [](const httplib::Request&, httplib::Response& res) { res.set_content("s", "text/plain"); });
    TestSupport::HttpServer server(std::move(ssl));
    server.Start();

    auto r = WebRequest::Get("https://localhost:" + std::to_string(server.port()) + "/secret");
    auto buffer = std::make_shared<Engine::DownloadHandlerBuffer>();
    r->SetDownloadHandler(buffer);
    r->Send();
    ASSERT_TRUE(PumpUntilDone(*r));
    EXPECT_EQ(r->result(), Result::ConnectionError);
    EXPECT_EQ(r->responseCode(), 0);
    EXPECT_NE(r->error().find("SSL"), std::string::npos) << r->error();
    EXPECT_TRUE(buffer->GetData().empty());
    server.Stop();
}

}  // namespace
