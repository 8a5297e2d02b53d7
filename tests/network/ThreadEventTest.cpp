#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "app/AppSettings.h"
#include "app/ArchiveExtractor.h"
#include "app/Loom.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/util/Md5.h"
#include "engine/web/LoopbackHook.h"
#include "network/DownloadThreadEvent.h"
#include "network/ExtraZipThreadEvent.h"
#include "network/HttpClientThreadEvent.h"
#include "support/Gzip.h"
#include "support/HttpServer.h"
#include "support/PollUntil.h"
#include "support/TempDir.h"
#include "update/ZipFixture.h"

using namespace HostFramework;
namespace fs = std::filesystem;
using TestSupport::PollUntil;
using TestSupport::ReadFile;
using TestSupport::WriteFile;

namespace {

std::string Pattern(size_t n) {
    std::string s(n, '\0');
    // Within 26 bytes each letter occurs once, and the next block is shifted by one letter, so
    // misplaced bytes show: offset 0 gives 'a', offset 26 'b' and offset 300, where the resumed
    // download continues, 'f'.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return s;
}


// What the events delivered on the main thread, in delivery order.
struct Delivered {
    std::vector<std::pair<int32_t, std::string>> results;  // code, message
    std::vector<std::string> responses;
    std::vector<std::pair<int64_t, int64_t>> progress;
    std::vector<float> fractions;
};

class ThreadEventTest : public ::testing::Test {
protected:
    void SetUp() override {
        Loom::Initialize(object);
        auto& s = server.http();
        s.Get("/file", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_content(file, "application/octet-stream");  // ranges answered by the server
        });
        // Ignores any range: always the whole file with 200.
        s.Get("/whole", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            const_cast<httplib::Request&>(req).ranges.clear();
            res.set_content(file, "application/octet-stream");
        });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        // Announces 1000 bytes, sends 500 and closes.
        s.Get("/drop", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(1000, "application/octet-stream", [](size_t, size_t, httplib::DataSink& sink) {
                const std::string half(500, 'd');
                sink.write(half.data(), half.size());
                return false;
            });
        });
        s.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
        s.Post("/gzip", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_header("Content-Encoding", "gzip");
            res.set_content(TestSupport::GzipOf("answer to " + req.body), "application/octet-stream");
        });
        // Other answers than 200: each status as asked for.
        s.Post(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("body of a " + std::string(req.matches[1]), "text/plain");
        });
        // Honours a range itself: 206 with the rest, or 416 with the file's length once the range
        // starts at or past its end (the server library's own range handling is bypassed).
        s.Get("/strict", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            size_t from = 0;
            if (!req.ranges.empty() && req.ranges[0].first > 0) from = static_cast<size_t>(req.ranges[0].first);
            const_cast<httplib::Request&>(req).ranges.clear();
            if (from >= file.size()) {
                res.status = 416;
                res.set_header("Content-Range", "bytes */" + std::to_string(file.size()));
                return;
            }
            if (from > 0) {
                res.status = 206;
                res.set_header("Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(file.size() - 1) +
                                                    "/" + std::to_string(file.size()));
            }
            res.set_content(file.substr(from), "application/octet-stream");
        });
        server.Start();
    }
    void TearDown() override {
        Engine::LoopbackHook::Reset();
        server.Stop();
    }

    void Record(const httplib::Request& req) {
        // Handlers run on the server's threads while the test thread reads seen.
        std::lock_guard lock(mutex);
        seen.push_back(req);
    }
    size_t Requests() {
        std::lock_guard lock(mutex);
        return seen.size();
    }
    std::string LastRange() {
        std::lock_guard lock(mutex);
        // The marker means that no request was recorded; an empty string means a request without a
        // Range header.
        return seen.empty() ? "<none>" : seen.back().get_header_value("Range");
    }

    // Native callbacks that record into `got` on the main thread.
    std::unique_ptr<DownloadThreadEvent> Download(const std::string& route, const fs::path& target) {
        return std::make_unique<DownloadThreadEvent>(
            server.Url(route), target.string(),
            [this](int32_t code, const std::string& message) { got.results.emplace_back(code, message); },
            [this](int64_t current, int64_t total) { got.progress.emplace_back(current, total); });
    }

    // Runs the operation on a worker and steps frames until a result arrived on the main thread.
    template <class Op>
    void RunOnWorker(Op op) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            op();
            done = true;
        });
        // Both conditions are needed: the operation can return before its result is delivered, and
        // a result can be delivered while the operation is still running.
        const bool delivered =
            PollUntil([&] { return done && !got.results.empty(); }, [this] { rt.StepFrames(1, 0.02f); });
        // Joined before the assertion, because leaving the function with a joinable std::thread
        // would end the process.
        worker.join();
        rt.StepFrames(2, 0.02f);  // progress steps queued last
        ASSERT_TRUE(delivered);
    }

    Engine::Runtime rt;
    Engine::SceneObject* object = Engine::SceneObject::Create("GameManager");
    TestSupport::TempDir dir;
    TestSupport::HttpServer server;
    std::string file = Pattern(1000);
    std::mutex mutex;
    std::vector<httplib::Request> seen;
    // Written by callbacks while this thread steps frames, so unlike seen it needs no lock.
    Delivered got;
};

TEST_F(ThreadEventTest, ResumedDownloadAsksForTheRestAndEndsByteIdentical) {
    const fs::path target = dir / "dl/a.bin";
    // Imitates an interrupted download: the first 300 of 1000 bytes wait in a file named like the
    // target with .temp added.
    WriteFile(target.string() + ".temp", file.substr(0, 300));
    auto event = Download("/file", target);
    // The size is that of the whole file, not of the 700 bytes still to come.
    event->Size(1000);
    event->Md5(Engine::Md5::Of(file, Engine::Md5::Case::Upper));  // either case matches
    event->NeedMd5Check(true);
    bool ran = false;
    RunOnWorker([&] { ran = event->DoDownload(); });

    EXPECT_TRUE(ran);
    EXPECT_EQ(LastRange(), "bytes=300-");
    ASSERT_EQ(got.results.size(), 1u);
    EXPECT_EQ(got.results[0], std::make_pair(0, std::string()));
    EXPECT_EQ(ReadFile(target), file);
    EXPECT_FALSE(fs::exists(target.string() + ".temp"));
    ASSERT_FALSE(got.progress.empty());
    // Progress counts the resumed bytes too, so it ends at 1000 rather than 700.
    EXPECT_EQ(got.progress.back(), std::make_pair(int64_t{1000}, int64_t{1000}));
}

TEST_F(ThreadEventTest, TargetThatMatchesItsMd5MakesNoRequest) {
    const fs::path target = dir / "dl/a.bin";
    WriteFile(target, file);
    auto event = Download("/file", target);
    event->Size(1000);
    // This hash is compared with the file already at the target, so the result is 0 without any
    // traffic.
    event->Md5(Engine::Md5::Of(file, Engine::Md5::Case::Lower));
    RunOnWorker([&] { event->DoDownload(); });
    EXPECT_EQ(Requests(), 0u);
    EXPECT_EQ(got.results[0].first, 0);
    EXPECT_FALSE(fs::exists(target.string() + ".temp"));
}

TEST_F(ThreadEventTest, ScriptlessResultsFollowTheCodeTable) {
    // One row per outcome. In the premature close, 1000 bytes are expected and 500 arrive: the
    // code is 1003, no target appears and the 500 bytes stay in the temp file. The rows that end
    // in -1 leave neither file, so a later run would start from nothing.
    struct Case {
        const char* name;
        std::string route;
        int64_t size;
        std::string temp;  // content of the temp file before the run
        bool check;
        int32_t code;
        std::string message;
        std::string target;  // the target file afterwards ("<none>": absent)
        std::string tempAfter;
    };
    const std::vector<Case> cases = {
        // No size: the server's length decides (the download does not stop at 0 bytes).
        {"no size", "/file", 0, "", false, 0, "", file, "<none>"},
        {"negative size", "/file", -5, "", false, 0, "", file, "<none>"},
        // A whole answer to a range request starts the file again.
        {"200 to a range", "/whole", 1000, "junk", true, 0, "", file, "<none>"},
        {"md5 mismatch", "/file", 1000, "", true, -1, "download incomplete file", "<none>", "<none>"},
        // Any other status fails with that status; the temp file stays for a resume.
        {"404", "/missing", 1000, "xyz", false, 404, "Not Found", "<none>", "xyz"},
        {"premature close", "/drop", 1000, "", false, 1003, "download stream can't read", "<none>",
         std::string(500, 'd')},
        // An empty server answer is no download.
        {"empty without size", "/empty", 0, "", false, -1, "download incomplete file", "<none>", "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        got = {};
        // Each row has a target of its own, so files left by one cannot change the next.
        const fs::path target = dir / (std::string("dl/") + c.name);
        if (!c.temp.empty()) WriteFile(target.string() + ".temp", c.temp);
        auto event = Download(c.route, target);
        event->Size(c.size);
        event->NeedMd5Check(c.check);
        // The mismatch row asks for a check but gets no hash, so even the correct file is turned
        // down with -1.
        if (c.check && c.name != std::string("md5 mismatch")) event->Md5(Engine::Md5::Of(file, Engine::Md5::Case::Lower));
        RunOnWorker([&] { event->DoDownload(); });
        ASSERT_EQ(got.results.size(), 1u);
        EXPECT_EQ(got.results[0], std::make_pair(c.code, c.message));
        EXPECT_EQ(fs::exists(target) ? ReadFile(target) : "<none>", c.target);
        EXPECT_EQ(fs::exists(target.string() + ".temp") ? ReadFile(target.string() + ".temp") : "<none>", c.tempAfter);
    }
}

TEST_F(ThreadEventTest, DownloadFailuresBeforeFileWorkReturnFalse) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", (dir / "x/a").string()},
        {server.Url("/file"), "noslash"},
    };
    for (const auto& [url, path] : cases) {
        SCOPED_TRACE(path);
        got = {};
        DownloadThreadEvent event(url, path, [this](int32_t code, const std::string& m) { got.results.emplace_back(code, m); },
                                  nullptr);
        bool ran = true;
        // The false return does not replace the callback: a result with -1 and a message still has
        // to arrive, or RunOnWorker fails.
        RunOnWorker([&] { ran = event.DoDownload(); });
        EXPECT_FALSE(ran);
        EXPECT_EQ(got.results[0].first, -1);
        EXPECT_FALSE(got.results[0].second.empty());
    }
    // The second row has a working address, so the count shows that its path was turned down
    // before a request went out.
    EXPECT_EQ(Requests(), 0u);
}

TEST_F(ThreadEventTest, NameResolutionFailureIsCodeSix) {
    Engine::LoopbackHook::FailResolve("nowhere.example");
    auto event = std::make_unique<DownloadThreadEvent>(
        "http://nowhere.example/file", (dir / "dl/a").string(),
        [this](int32_t code, const std::string& m) { got.results.emplace_back(code, m); }, nullptr);
    event->Size(10);
    RunOnWorker([&] { event->DoDownload(); });
    EXPECT_EQ(got.results[0].first, 6);

    got = {};
    HttpClientThreadEvent post("http://nowhere.example/x", "body",
                               [this](int32_t code, const std::string&, const std::string& m) {
                                   got.results.emplace_back(code, m);
                               });
    RunOnWorker([&] { post.OnHttpClient(); });
    // A post reports the same 6 as a download here, not the 1001 it gives for an error status.
    EXPECT_EQ(got.results[0].first, 6);
}

TEST_F(ThreadEventTest, PostAnswersArriveDecodedOrAsTheirStatus) {
    auto post = [this](const std::string& route) {
        got = {};
        HttpClientThreadEvent event(server.Url(route), "hello", [this](int32_t code, const std::string& response,
                                                                      const std::string& message) {
            got.results.emplace_back(code, message);
            got.responses.push_back(response);
        });
        event.ContentType("text/plain");
        RunOnWorker([&] { event.OnHttpClient(); });
    };
    post("/gzip");
    EXPECT_EQ(got.results[0], std::make_pair(0, std::string()));
    EXPECT_EQ(got.responses[0], "answer to hello");
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(seen.back().get_header_value("Content-Type"), "text/plain");
        EXPECT_EQ(seen.back().get_header_value("User-Agent"), "Mozilla/5.0");
    }
    // An error status is a web failure; any other status that arrives as an answer is 1001 with
    // its reason phrase.
    const struct {
        const char* route;
        int32_t code;
        std::string message;
        bool warned;
    } cases[] = {
        {"/status/404", 1003, "HTTP/1.1 404 Not Found", true},
        {"/status/418", 1003, "HTTP/1.1 418 I'm a teapot", true},
        {"/status/500", 1003, "HTTP/1.1 500 Internal Server Error", true},
        {"/status/202", 1001, "Accepted", false},
        {"/status/302", 1001, "Found", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        Engine::LogCapture log;
        post(c.route);
        ASSERT_EQ(got.results.size(), 1u);
        EXPECT_EQ(got.results[0], std::make_pair(c.code, c.message));
        EXPECT_EQ(got.responses[0], "");
        EXPECT_EQ(log.Contains("httpclient network error ProtocolError"), c.warned);
    }
}

TEST_F(ThreadEventTest, ATempFileAtOrPastTheServersEndIsVerifiedOrStartedAgain) {
    // Without a size the server's length decides, so only its answer can say the temp file is done.
    const struct {
        const char* name;
        std::string temp;
        bool check;
        std::pair<int32_t, std::string> result;
        std::vector<std::string> ranges;  // asked, in order ("" for none)
        std::string target;               // afterwards ("<none>": absent)
    } cases[] = {
        // Stopped between the body's end and the move: what is there is the file.
        {"whole", file, true, {0, ""}, {"bytes=1000-"}, file},
        {"whole, no check", file, false, {0, ""}, {"bytes=1000-"}, file},
        // More than the server has: the file starts again.
        {"longer", file + "tail", true, {0, ""}, {"bytes=1004-", ""}, file},
        // The right length with the wrong bytes fails the check and leaves nothing to resume from.
        {"whole but wrong", std::string(1000, 'w'), true, {-1, "download incomplete file"}, {"bytes=1000-"}, "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        got = {};
        {
            std::lock_guard lock(mutex);
            seen.clear();
        }
        const fs::path target = dir / (std::string("dl/") + c.name);
        WriteFile(target.string() + ".temp", c.temp);
        auto event = Download("/strict", target);
        event->NeedMd5Check(c.check);
        event->Md5(Engine::Md5::Of(file, Engine::Md5::Case::Lower));
        RunOnWorker([&] { event->DoDownload(); });
        ASSERT_EQ(got.results.size(), 1u);
        EXPECT_EQ(got.results[0], c.result);
        std::vector<std::string> ranges;
        {
            std::lock_guard lock(mutex);
            for (const auto& r : seen) ranges.push_back(r.get_header_value("Range"));
        }
        EXPECT_EQ(ranges, c.ranges);
        EXPECT_EQ(fs::exists(target) ? ReadFile(target) : "<none>", c.target);
        EXPECT_FALSE(fs::exists(target.string() + ".temp"));
    }
    // After the failed check the next run fetches the whole file.
    got = {};
    const fs::path target = dir / "dl/whole but wrong";
    auto again = Download("/strict", target);
    again->NeedMd5Check(true);
    again->Md5(Engine::Md5::Of(file, Engine::Md5::Case::Lower));
    RunOnWorker([&] { again->DoDownload(); });
    EXPECT_EQ(got.results[0], std::make_pair(0, std::string()));
    EXPECT_EQ(ReadFile(target), file);
}

TEST_F(ThreadEventTest, OneEventRunTwiceAtOnceIsRefused) {
    // The server holds the first run until the second one was tried.
    std::atomic<bool> release{false};
    // Set by the handler once the first request has arrived, which proves that the first run is
    // under way. Both flags are declared before slow, so they outlive the server whose handler
    // refers to them.
    std::atomic<bool> inside{false};
    server.Stop();
    TestSupport::HttpServer slow;
    slow.http().Post("/slow", [&](const httplib::Request&, httplib::Response& res) {
        inside = true;
        PollUntil([&] { return release.load(); });
        res.set_content("done", "text/plain");
    });
    slow.Start();
    HttpClientThreadEvent event(slow.Url("/slow"), "", [this](int32_t code, const std::string&, const std::string& m) {
        got.results.emplace_back(code, m);
    });
    std::thread first([&] { event.OnHttpClient(); });
    ASSERT_TRUE(PollUntil([&] { return inside.load(); }));
    // Runs on this thread while release is still false, so a second request would have to wait for
    // the server here.
    event.OnHttpClient();  // refused at once, delivers nothing
    release = true;
    first.join();
    ASSERT_TRUE(PollUntil([&] { return !got.results.empty(); }, [this] { rt.StepFrames(1, 0.02f); }));
    // Extra frames give an unwanted second result the chance to show before the count.
    rt.StepFrames(2, 0.02f);
    EXPECT_EQ(got.results.size(), 1u);
    EXPECT_EQ(got.results[0].first, 0);
}

TEST_F(ThreadEventTest, OnAStoppedTokenEveryEventFailsWithoutTouchingThePeerOrTheFolder) {
    std::stop_source stop;
    stop.request_stop();
    const fs::path zip = dir / "a.zip";
    TestSupport::BuildZip(zip, {{"a.txt", "A"}});
    auto record = [this](int32_t code, const std::string& message) { got.results.emplace_back(code, message); };
    auto download = Download("/file", dir / "dl/a.bin");
    download->Size(1000);
    HttpClientThreadEvent post(server.Url("/gzip"), "x", [&](int32_t code, const std::string&, const std::string& m) {
        record(code, m);
    });
    ExtraZipThreadEvent unzip(zip.string(), (dir / "out").string(), record, nullptr);
    const struct {
        const char* name;
        std::function<void()> run;
        std::pair<int32_t, std::string> result;
    } cases[] = {
        {"download", [&] { download->DoDownload(stop.get_token()); }, {1003, "Request canceled"}},
        {"post", [&] { post.OnHttpClient(stop.get_token()); }, {1003, "Request canceled"}},
        {"unzip", [&] { unzip.OnExtraZip(stop.get_token()); }, {3001, "Unzip canceled"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        got = {};
        RunOnWorker(c.run);
        ASSERT_EQ(got.results.size(), 1u);
        EXPECT_EQ(got.results[0], c.result);
    }
    EXPECT_EQ(Requests(), 0u);
    EXPECT_FALSE(fs::exists(dir / "dl/a.bin"));
    EXPECT_FALSE(fs::exists(dir / "out/a.txt"));
}

// Adds unzipping to the fixture's worker and frame stepping; Unzip clears got, so one test can run
// several archives in a row.
class ExtraZipTest : public ThreadEventTest {
protected:
    void Unzip(const fs::path& zip, const fs::path& folder) {
        got = {};
        ExtraZipThreadEvent event(
            zip.string(), folder.string(),
            [this](int32_t code, const std::string& message) { got.results.emplace_back(code, message); },
            [this](float f) { got.fractions.push_back(f); });
        RunOnWorker([&] { event.OnExtraZip(); });
    }
};

TEST_F(ExtraZipTest, UnpacksFilesWithOneProgressStepPerEntry) {
    const fs::path zip = dir / "a.zip";
    // The entry sub/ is a directory without content and still counts as a step, which makes four
    // steps for three files.
    TestSupport::BuildZip(zip, {{"a.txt", "A"}, {"sub/", ""}, {"sub/b.txt", "B"}, {"sub/deep/c.txt", "C"}});
    WriteFile(dir / "out/a.txt", "old");
    Unzip(zip, dir / "out");
    EXPECT_EQ(got.results[0], std::make_pair(0, std::string()));
    EXPECT_EQ(got.fractions.size(), 4u);
    EXPECT_FLOAT_EQ(got.fractions.back(), 1.0f);
    EXPECT_EQ(ReadFile(dir / "out/a.txt"), "A");
    EXPECT_EQ(ReadFile(dir / "out/sub/b.txt"), "B");
    EXPECT_EQ(ReadFile(dir / "out/sub/deep/c.txt"), "C");
}

TEST_F(ExtraZipTest, HostileOrBrokenArchivesGive3001AndWriteNothingOutside) {
    // The names try different ways out of the target folder: sub/../../evil.txt climbs one level
    // above it, and the backslash and drive forms have a special meaning on Windows. The link row
    // has lnk pointing to the parent folder, then an entry that would be written through it.
    const std::vector<std::pair<std::string, std::vector<TestSupport::ZipEntry>>> cases = {
        {"dotdot", {{"ok.txt", "1"}, {"sub/../../evil.txt", "x"}}},
        {"rooted", {{"/tmp-evil.txt", "x"}}},
        {"backslash", {{"..\\evil.txt", "x"}}},
        {"drive", {{"C:evil.txt", "x"}}},
        {"link", {{"lnk", "../"}, {"lnk/evil.txt", "x"}}},
    };
    for (const auto& [name, entries] : cases) {
        SCOPED_TRACE(name);
        TestSupport::TempDir root;
        const fs::path zip = root / "a.zip";
        auto withLink = entries;
        if (name == "link") withLink[0].symlink = true;
        TestSupport::BuildZip(zip, withLink);
        // The folder lies two levels below root, so an entry that climbs one or two levels still
        // lands where the scan looks.
        Unzip(zip, root / "box/out");
        EXPECT_EQ(got.results[0].first, 3001);
        // The text tells a refused name from other causes of 3001, such as the unreadable archives
        // tested below.
        EXPECT_NE(got.results[0].second.find("Unzip refused entry"), std::string::npos) << got.results[0].second;
        // Nothing beside the archive and the folder.
        std::vector<std::string> outside;
        // rfind with position 0 is a prefix test; what remains after leaving out the target
        // folder, the archive and box itself was written outside.
        for (const auto& e : fs::recursive_directory_iterator(root.path()))
            if (e.path().string().rfind((root / "box/out").string(), 0) != 0 && e.path() != zip &&
                e.path() != root / "box")
                outside.push_back(e.path().string());
        EXPECT_TRUE(outside.empty()) << outside[0];
        // An absolute path would miss root entirely, so the scan cannot find it.
        EXPECT_FALSE(fs::exists("/tmp-evil.txt"));
    }
    got = {};
    WriteFile(dir / "broken.zip", "PK not really");
    Unzip(dir / "broken.zip", dir / "out");
    EXPECT_EQ(got.results[0].first, 3001);
    // A missing archive has to give the same code as a damaged one.
    Unzip(dir / "absent.zip", dir / "out");
    EXPECT_EQ(got.results[0].first, 3001);
}

// The worker-thread unzip is the hot update's unpacker: the whole archive is judged before the
// first write, declared and real sizes are held to the limit, and the free space is checked.
TEST_F(ExtraZipTest, JudgesTheWholeArchiveBeforeItsFirstWrite) {
    std::vector<TestSupport::ZipEntry> bomb;
    const auto bombEntries = AppSettings::UnpackedMaxBytes / 0xFFFFFFF0LL + 1;
    for (long long i = 0; i < bombEntries; ++i) bomb.push_back({"z" + std::to_string(i) + ".bin", std::string(1000, '\0')});
    struct Case {
        const char* what;
        std::vector<TestSupport::ZipEntry> entries;
        std::function<void(std::string&)> edit;  // of the archive's bytes
        uintmax_t freeBytes;
        const char* reason;
    };
    const Case cases[] = {
        {"a bad entry after a good one", {{"ok.txt", "1"}, {"sub/../../evil.txt", "x"}}, nullptr, 0, "\"..\""},
        {"a file and a folder of one path", {{"ok.txt", "1"}, {"conf", "f"}, {"conf/y", "y"}}, nullptr, 0, "also holds a file"},
        {"an entry holding more than it declares", {{"lie.bin", std::string(100000, 'l')}},
         [](std::string& z) { TestSupport::SetDeclaredSize(z, 0, 10); }, 0, "declared size"},
        {"declared sizes past the limit", bomb,
         [n = bombEntries](std::string& z) {
             for (int i = 0; i < static_cast<int>(n); ++i) TestSupport::SetDeclaredSize(z, i, 0xFFFFFFF0u);
         },
         0, "limit"},
        {"more than the free space", {{"ok.txt", "1"}, {"big.bin", std::string(200000, 'b')}}, nullptr, 100000, "bytes free"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::TempDir root;
        TestSupport::BuildZip(root / "a.zip", c.entries);
        if (c.edit) {
            std::string bytes = ReadFile(root / "a.zip");
            c.edit(bytes);
            WriteFile(root / "a.zip", bytes);
        }
        if (c.freeBytes)
            ArchiveExtractor::spaceReading = [free = c.freeBytes](const fs::path&, std::error_code& ec) {
                ec.clear();
                return fs::space_info{free * 2, free, free};
            };
        Unzip(root / "a.zip", root / "out");
        ArchiveExtractor::spaceReading = nullptr;
        ASSERT_EQ(got.results.size(), 1u);
        EXPECT_EQ(got.results[0].first, 3001);
        EXPECT_NE(got.results[0].second.find(c.reason), std::string::npos) << got.results[0].second;
        EXPECT_TRUE(fs::is_empty(root / "out")) << "nothing is written";
        EXPECT_FALSE(fs::exists(root / "out.~unzip"));
    }
}

}  // namespace
