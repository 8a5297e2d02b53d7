#include <gtest/gtest.h>

#include "engine/WebRequestServer.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

#include "NetworkHttpFixture.h"
#include "engine/core/Log.h"
#include "network/CommandConst.h"
#include "network/NetworkManager.h"

using namespace HostFramework;
using TestSupport::ReadFile;
using TestSupport::WriteFile;

namespace {

struct PostResult {
    int calls = 0;
    // A start value that no test expects, so a callback that did not come cannot pass for the
    // success code 0.
    int32_t code = -99;
    std::string response, message;
};

struct DownloadResult {
    int calls = 0;
    int32_t code = -99;
    std::string message;
    // Pairs of bytes present so far and bytes expected in total.
    std::vector<std::pair<int64_t, int64_t>> progress;
    int starts = 0;
};

class NetworkManagerTest : public NetTest::HttpFixture {
protected:
    void SetUp() override {
        content_.resize(300000);
        for (size_t i = 0; i < content_.size(); ++i) content_[i] = static_cast<char>('a' + (i * 7) % 26);
        auto& s = server.http();
        s.Post("/post", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            seenContentType_ = req.has_header("Content-Type") ? req.get_header_value("Content-Type") : "<none>";
            res.set_content("got:" + req.body, "text/plain");
        });
        s.Post("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        s.Post("/drop", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(100, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
                sink.write("x", 1);
                return false;
            });
        });
        // The file, with ranges; the first request without a range breaks off half way.
        s.Get("/file", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string range = req.get_header_value("Range");
            {
                std::lock_guard lock(mutex_);
                ranges_.push_back(range);
            }
            if (breakFirst_.exchange(false) && range == "bytes=0-") {
                res.set_content_provider(content_.size(), "application/octet-stream",
                                         [this](size_t, size_t, httplib::DataSink& sink) {
                                             sink.write(content_.data(), content_.size() / 2);
                                             return false;
                                         });
                return;
            }
            res.set_content(content_, "application/octet-stream");  // cpp-httplib answers ranges with 206
        });
        // Ignores ranges.
        s.Get("/whole", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex_);
                ranges_.push_back(req.get_header_value("Range"));
            }
            // Chunked, so the server library does not apply the range itself.
            res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
                sink.write(content_.data(), content_.size());
                sink.done();
                return true;
            });
        });
        // cpp-httplib turns every answer to a range request into 206; this one must say 200.
        s.set_post_routing_handler([](const httplib::Request& req, httplib::Response& res) {
            if (req.path == "/whole") res.status = 200;
        });
        s.Get("/unsatisfiable", [](const httplib::Request&, httplib::Response& res) {
            res.status = 416;
            res.set_content("range not satisfiable", "text/plain");
        });
        WebTest::AddStallRoute(s, "/stall", release_);
        WebTest::AddSilentRoute(s, "/silent", release_);
        server.Start();
        go->AddComponent<NetworkManager>();
        net = go->GetComponent<NetworkManager>();
    }
    void TearDown() override { release_ = true; }

    // Runs one post to its end. The callback writes into the local r, so the frames are stepped in
    // here, and the copy is returned only afterwards. The three extra frames let a repeated
    // callback raise the count above 1.
    PostResult Post(const std::string& url, const std::string& body, const std::string& contentType) {
        PostResult r;
        net->StartRoutine(net->PostWebRequest(url, body, contentType,
                                              [&r](int32_t code, const std::string& resp, const std::string& msg) {
                                                  ++r.calls;
                                                  r.code = code;
                                                  r.response = resp;
                                                  r.message = msg;
                                              },
                                              std::nullopt, 0));
        EXPECT_TRUE(StepUntil([&] { return r.calls > 0; }));
        rt.StepFrames(3);
        return r;
    }

    // Runs one download to its end. Each result is allocated on its own, so the returned reference
    // and the ones held by the callbacks stay valid when later calls make the vector grow.
    DownloadResult& Download(const std::string& path, const std::string& url, const std::string& md5, int64_t total) {
        results_.emplace_back(std::make_unique<DownloadResult>());
        DownloadResult& r = *results_.back();
        net->StartRoutine(net->StartDownload(
            url, path, md5, total,
            [&r](int32_t code, const std::string& msg) {
                ++r.calls;
                r.code = code;
                r.message = msg;
            },
            [&r](const std::shared_ptr<Engine::WebRequest>&) { ++r.starts; },
            [&r](int64_t a, int64_t b) { r.progress.emplace_back(a, b); }));
        EXPECT_TRUE(StepUntil([&] { return r.calls > 0; }));
        return r;
    }

    // Returns a copy taken under the lock, in the order in which the server got the requests.
    std::vector<std::string> Ranges() {
        std::lock_guard lock(mutex_);
        return ranges_;
    }
    // The folders dl and sub do not exist at first, so a download to this path also has to create
    // them.
    std::string Target() const { return (dir / "dl/sub/file.bin").string(); }

    NetworkManager* net = nullptr;
    std::string content_;
    std::mutex mutex_;
    std::vector<std::string> ranges_;
    std::string seenContentType_;
    std::atomic<bool> breakFirst_{false};
    std::atomic<bool> release_{false};
    std::vector<std::unique_ptr<DownloadResult>> results_;
};

TEST_F(NetworkManagerTest, PostEndsInOneCallbackWithItsCode) {
    Engine::WebRequest::TestHook::FailResolve("reports.nowhere.test");
    Engine::LogCapture log;
    // A code of 0 means success. A refused or broken answer keeps its HTTP status, so "/drop" ends
    // with 200 and yet has failed; there the message tells the difference. Without any answer the
    // code is a constant of the manager.
    struct Case {
        std::string url;
        int32_t code;
        std::string response;
        bool hasMessage;
    } cases[] = {
        {server.Url("/post"), 0, "got:{\"k\":1}", false},
        {server.Url("/missing"), 404, "", true},
        {server.Url("/drop"), 200, "", true},
        {"http://reports.nowhere.test/saverror2.php", CommandConst::NAME_RESOLUTION_FAILURE, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        PostResult r = Post(c.url, "{\"k\":1}", CommandConst::JSON_CONTENTTYPE);
        EXPECT_EQ(r.calls, 1);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.response, c.response);
        // The message is filled for failures and empty for success, which makes it the sign that
        // works for a status of 200 as well.
        EXPECT_EQ(!r.message.empty(), c.hasMessage) << r.message;
    }
    EXPECT_EQ(Post("http://reports.nowhere.test/x", "", "").message, "Cannot resolve destination host");
    // Bodies are never written to the log, only their length.
    EXPECT_FALSE(log.Contains("{\"k\":1}"));
    EXPECT_FALSE(log.Contains("got:"));
    // The text {"k":1} is seven bytes long.
    EXPECT_TRUE(log.Contains("post body length: 7"));
}

TEST_F(NetworkManagerTest, ScriptPostGivesResultJsonAlsoWithoutContentType) {
    std::vector<std::string> results;
    net->AddHttpClientForLua(nlohmann::json{{"url", server.Url("/post")}, {"post", "a=1"}}.dump(),
                             [&](const std::string& j) { results.push_back(j); });
    ASSERT_TRUE(StepUntil([&] { return !results.empty(); }));
    rt.StepFrames(3);
    ASSERT_EQ(results.size(), 1u);
    // Compares the exact text: two spaces of indent and the three members in a fixed order.
    EXPECT_EQ(results[0], "{\n  \"errorCode\": 0,\n  \"response\": \"got:a=1\",\n  \"errorMessage\": \"\"\n}");
    {
        std::lock_guard lock(mutex_);
        EXPECT_EQ(seenContentType_, "<none>");
    }
    // A negative timeout and an extra "headers" member do not make the request fail.
    net->AddHttpClientForLua(
        nlohmann::json{{"url", server.Url("/post")}, {"post", "b"}, {"contentType", "text/plain"},
                       {"connectTimeout", -3}, {"headers", {{"X-A", "1"}}}}.dump(),
        [&](const std::string& j) { results.push_back(j); });
    ASSERT_TRUE(StepUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(nlohmann::json::parse(results[1])["response"], "got:b");
    {
        std::lock_guard lock(mutex_);
        EXPECT_EQ(seenContentType_, "text/plain");
    }
    // A request without its required members is refused at once.
    EXPECT_THROW(net->AddHttpClientForLua(R"({"url":"http://x/"})", nullptr), Engine::ArgumentError);
    // The null callbacks do no harm here, because the request is rejected before anything could
    // call them.
    EXPECT_THROW(net->AddHttpClientForLua("not json", nullptr), Engine::ArgumentError);
    // The first call lacks needMd5Check. The second has it at 0, which asks for the check, but
    // gives no md5 to compare with.
    EXPECT_THROW(net->AddDownloadEventForLua(R"({"url":"u","path":"p","totalSize":1})", nullptr, nullptr, nullptr),
                 Engine::ArgumentError);
    EXPECT_THROW(net->AddDownloadEventForLua(R"({"url":"u","path":"p","totalSize":1,"needMd5Check":0})", nullptr,
                                             nullptr, nullptr),
                 Engine::ArgumentError);
}

TEST_F(NetworkManagerTest, InterruptedDownloadResumesWithRangeAndVerifies) {
    // The first transfer will stop after half of the file.
    breakFirst_ = true;
    const std::string md5 = NetTest::Md5Hex(content_);
    auto& first = Download(Target(), server.Url("/file"), md5, static_cast<int64_t>(content_.size()));
    // A transfer that broke off reports the status it had received, not 0.
    EXPECT_EQ(first.code, 206) << first.message;  // the server answers bytes=0- with a range
    EXPECT_FALSE(first.message.empty());
    const auto partial = std::filesystem::file_size(Target());
    EXPECT_EQ(partial, content_.size() / 2) << "the partial file stays";

    // The same path again: the 150000 bytes on disk make the manager ask for "bytes=150000-" and
    // append the rest. The MD5 is checked over the joined file.
    auto& second = Download(Target(), server.Url("/file"), md5, static_cast<int64_t>(content_.size()));
    EXPECT_EQ(second.code, 0) << second.message;
    EXPECT_EQ(second.message, "");
    EXPECT_EQ(second.starts, 1);
    EXPECT_TRUE(ReadFile(Target()) == content_);
    ASSERT_FALSE(second.progress.empty());
    // Progress counts the bytes that were already on disk, so even the first report lies above
    // 150000 rather than starting near 0.
    EXPECT_GT(second.progress.front().first, static_cast<int64_t>(partial));
    const auto whole = static_cast<int64_t>(content_.size());
    EXPECT_EQ(second.progress.back().first, whole);
    EXPECT_EQ(second.progress.back().second, whole);
    // One request per attempt: the first from the start, the second from the end of the partial
    // file.
    EXPECT_EQ(Ranges(), (std::vector<std::string>{"bytes=0-", "bytes=" + std::to_string(partial) + "-"}));
    // A finished download must leave the watchdog's list, or it would go on being counted.
    EXPECT_EQ(net->WatchedDownloads(), 0u);

    // Whole and right: checked, not fetched.
    auto& third = Download(Target(), server.Url("/file"), md5, static_cast<int64_t>(content_.size()));
    EXPECT_EQ(third.code, 0);
    // Still two requests: a file with the right size and sum ends in success without asking the
    // server.
    EXPECT_EQ(Ranges().size(), 2u);
}

TEST_F(NetworkManagerTest, WrongMd5FailsThenTheNextDownloadStartsAgain) {
    const auto total = static_cast<int64_t>(content_.size());
    // Has the form of an MD5, but is not the sum of the content.
    auto& bad = Download(Target(), server.Url("/file"), "0123456789abcdef0123456789abcdef", total);
    EXPECT_EQ(bad.code, CommandConst::MD5_ERROR);
    EXPECT_EQ(bad.message, "md5 check invalidate");
    EXPECT_EQ(std::filesystem::file_size(Target()), content_.size()) << "the file stays";

    Engine::LogCapture log;
    // The file on disk now has its full size but the wrong sum. Resuming would ask for bytes past
    // the end, so it is deleted and fetched anew, which the second "bytes=0-" below shows.
    auto& again = Download(Target(), server.Url("/file"), "0123456789ABCDEF0123456789ABCDEF", total);
    EXPECT_EQ(again.code, CommandConst::MD5_ERROR);
    EXPECT_TRUE(log.Contains("exits file md5 check error delete redownload"));
    EXPECT_EQ(Ranges(), (std::vector<std::string>{"bytes=0-", "bytes=0-"}));
    // The check fails again after the new fetch, and again the fetched file is left in place.
    EXPECT_TRUE(ReadFile(Target()) == content_);
}

TEST_F(NetworkManagerTest, RangeAnsweredWithWholeFileRestartsTheFile) {
    // The first 1000 bytes are right, so the manager asks for the rest from offset 1000.
    WriteFile(Target(), content_.substr(0, 1000));
    auto& r = Download(Target(), server.Url("/whole"), NetTest::Md5Hex(content_), static_cast<int64_t>(content_.size()));
    EXPECT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(Ranges(), std::vector<std::string>{"bytes=1000-"});
    // Appending the full answer to the old bytes would give 301000 bytes instead of 300000. The
    // file must be started over once the status says 200 rather than 206.
    EXPECT_EQ(std::filesystem::file_size(Target()), content_.size());
    EXPECT_TRUE(ReadFile(Target()) == content_);
}

TEST_F(NetworkManagerTest, FailedOrShortDownloadsAreFailures) {
    // 416: nothing written, the status is the code.
    WriteFile(Target(), "abc");
    // Three of ten expected bytes are on disk, so the manager has a reason to ask for more.
    auto& r416 = Download(Target(), server.Url("/unsatisfiable"), "", 10);
    EXPECT_EQ(r416.code, 416);
    // The text of the error answer must not be appended to the partial file.
    EXPECT_EQ(ReadFile(Target()), "abc");

    // No MD5 to check, but the body is shorter than the size expected: not a success.
    const std::string other = (dir / "short.bin").string();
    // Expects 300500 bytes while the server has 300000. The transfer itself ends well, so the
    // failure has to come from comparing sizes.
    auto& shortOne = Download(other, server.Url("/file"), "", static_cast<int64_t>(content_.size()) + 500);
    EXPECT_NE(shortOne.code, 0);
    EXPECT_FALSE(shortOne.message.empty());

    // A longer file on disk than expected is deleted and fetched again from the start.
    WriteFile(other, content_ + "extra");
    Engine::LogCapture log;
    // There are 300005 bytes on disk and 300000 expected. No range could repair that, so the file
    // is removed first.
    auto& longer = Download(other, server.Url("/file"), "", static_cast<int64_t>(content_.size()));
    EXPECT_EQ(longer.code, 0);
    EXPECT_TRUE(log.Contains("exits file larger than needed"));
    // Equal content shows that the five extra bytes are gone.
    EXPECT_TRUE(ReadFile(other) == content_);
}

TEST_F(NetworkManagerTest, WatchdogAbortsAfter1200FramesWithoutData) {
    // Started by hand rather than with the Download helper, because the test has to look at the
    // state before the end callback comes.
    DownloadResult r;
    net->StartRoutine(net->StartDownload(
        server.Url("/stall"), Target(), "", 1000,
        [&r](int32_t code, const std::string& msg) {
            ++r.calls;
            r.code = code;
            r.message = msg;
        },
        nullptr, [&r](int64_t a, int64_t b) { r.progress.emplace_back(a, b); }));
    // Waits until the ten bytes the route sends have been reported. From here on no data arrives,
    // and the count of idle frames begins.
    ASSERT_TRUE(StepUntil([&] { return !r.progress.empty() && r.progress.back().first >= 10; }));
    // The last bytes may land a frame after they are first reported, so the exact frame of the abort
    // can move by one; what must hold is that it comes once 1200 frames pass without data.
    rt.StepFrames(NetworkManager::MAX_ERROR_DOWNLOADCOUNT - 10);
    // 1190 idle frames are still below the limit of 1200.
    EXPECT_EQ(r.calls, 0) << r.message;
    // Brings the total to 1210 frames, past the limit even if the count began a few frames late.
    rt.StepFrames(20);
    EXPECT_EQ(r.calls, 1) << "aborted after 1200 frames without data";
    // The answer's status had arrived before the stall, so it is the code here too; the message
    // names the abort.
    EXPECT_EQ(r.code, 206);
    EXPECT_EQ(r.message, "Request aborted");
    EXPECT_EQ(ReadFile(Target()), "0123456789") << "the partial file stays";
    // The aborted download is taken off the watchdog's list like a finished one.
    EXPECT_EQ(net->WatchedDownloads(), 0u);
}

TEST_F(NetworkManagerTest, DownloadAbortedBeforeItsFirstByteReportsTheStatusOfItsHead) {
    std::shared_ptr<const Engine::WebRequest> sent;
    Engine::WebRequest::TestHook::ObserveSend([&](const Engine::WebRequest& r) { sent = r.shared_from_this(); });
    DownloadResult r;
    net->StartRoutine(net->StartDownload(server.Url("/silent"), Target(), "", 1000,
                                         [&r](int32_t code, const std::string& msg) {
                                             ++r.calls;
                                             r.code = code;
                                             r.message = msg;
                                         },
                                         nullptr, nullptr));
    ASSERT_TRUE(StepUntil([&] { return (sent && sent->responseCode() != 0) || r.calls > 0; }));
    EXPECT_EQ(r.calls, 0) << r.message;
    EXPECT_EQ(sent->responseCode(), 206) << "the running request shows the status of its head";
    net->AbortAllDownload();
    rt.StepFrames(2);
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.code, 206);
    EXPECT_EQ(r.message, "Request aborted");
}

TEST_F(NetworkManagerTest, DownloadStartedFromACompletionIsWatchedToo) {
    // The first request is released before its callback runs, so the second one may be made at
    // the same address; it must still be aborted for silence.
    DownloadResult first, second;
    const std::string other = (dir / "stalled.bin").string();
    auto record = [](DownloadResult& r) {
        return [&r](int32_t code, const std::string& msg) {
            ++r.calls;
            r.code = code;
            r.message = msg;
        };
    };
    net->StartRoutine(net->StartDownload(
        server.Url("/file"), Target(), "", static_cast<int64_t>(content_.size()),
        [&](int32_t code, const std::string& msg) {
            record(first)(code, msg);
            net->StartRoutine(net->StartDownload(server.Url("/stall"), other, "", 1000, record(second), nullptr,
                                                 [&second](int64_t a, int64_t b) { second.progress.emplace_back(a, b); }));
        },
        nullptr, nullptr));
    ASSERT_TRUE(StepUntil([&] { return !second.progress.empty() && second.progress.back().first >= 10; }));
    EXPECT_EQ(first.code, 0) << first.message;
    EXPECT_EQ(net->WatchedDownloads(), 1u);
    rt.StepFrames(NetworkManager::MAX_ERROR_DOWNLOADCOUNT + 20);
    EXPECT_EQ(second.calls, 1) << "aborted after 1200 frames without data";
    EXPECT_EQ(second.message, "Request aborted");
    EXPECT_EQ(net->WatchedDownloads(), 0u);
}

TEST_F(NetworkManagerTest, ScriptDownloadReportsJsonAndPercentText) {
    std::vector<std::string> ends, progress;
    int starts = 0;
    Engine::LogCapture requestLog;
    // With needMd5Check at 1 the sum is not compared, so the text "ignored" does not spoil the
    // result. The query after the question mark does not change which route answers.
    const std::string request = nlohmann::json{{"url", server.Url("/file?token=s3cret-token")},
                                               {"path", Target()},
                                               {"needMd5Check", 1},
                                               {"md5", "ignored"},
                                               {"totalSize", std::to_string(content_.size())}}
                                    .dump();
    net->AddDownloadEventForLua(request,
                                [&](const std::string& j) { ends.push_back(j); },
                                [&](const std::shared_ptr<Engine::WebRequest>& r) { starts += r != nullptr; },
                                [&](const std::string& p) { progress.push_back(p); });
    ASSERT_TRUE(StepUntil([&] { return !ends.empty(); }));
    // Success gives code 0 with an empty response and an empty message; the content is in the
    // file, not in the JSON.
    EXPECT_EQ(ends[0], NetworkManager::formatJson(0, "", ""));
    EXPECT_EQ(starts, 1);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), "100");
    // The request's URL can carry a token: the log shows its length only.
    EXPECT_TRUE(requestLog.Contains("AddDownloadEventForLua " + std::to_string(request.size()) + " bytes"));
    // Covers each entry logged so far, whichever part of the program wrote it.
    for (const auto& e : requestLog.Entries()) EXPECT_EQ(e.text.find("s3cret-token"), std::string::npos) << e.text;

    Engine::LogCapture log;
    ends.clear();
    // "1.5" is not a whole number. That is logged, but the call does not throw and the download
    // goes on. With the check off, a missing md5 is accepted as well.
    net->AddDownloadEventForLua(
        nlohmann::json{{"url", server.Url("/file")}, {"path", Target()}, {"needMd5Check", 1}, {"totalSize", "1.5"}}.dump(),
        [&](const std::string& j) { ends.push_back(j); }, nullptr, nullptr);
    // Checked before any frame is stepped, so the size is parsed within the call itself.
    EXPECT_TRUE(log.Contains("totalSize is error!!"));
    ASSERT_TRUE(StepUntil([&] { return !ends.empty(); }));
    // The full file from the first download counts as too large against the size taken from "1.5".
    // The code of this end is left open; the wait just needs the callback to come.
    EXPECT_TRUE(log.Contains("exits file larger than needed"));
}

}  // namespace
