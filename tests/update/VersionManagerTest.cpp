// The version check, the patch plan and the archive routine against a local update server, driven
// frame by frame with the manual clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "app/AppConst.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/web/WebRequest.h"
#include "support/HttpServer.h"
#include "support/PollUntil.h"
#include "support/TempDir.h"
#include "support/UpdateServer.h"
#include "update/MD5Helper.h"
#include "update/UpdateServices.h"
#include "update/UpdateSettings.h"
#include "update/VersionInfo.h"
#include "update/VersionManager.h"
#include "update/ZipFixture.h"

using namespace HostFramework;
using Msg = VersionManager::Message;
using TestSupport::ReadFile;
using TestSupport::TempDir;
using TestSupport::WriteFile;
namespace fs = std::filesystem;

namespace {

// The manager compares digests with case, so the replies need this form. The wrong-digest test
// sends the upper-case form on purpose to get a mismatch.
std::string LowerMD5(const std::string& bytes) {
    std::string m = MD5Helper::ComputeMD5(std::string_view(bytes));
    for (auto& c : m) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return m;
}

// A copy of one update message. The message itself reaches the hook inside a std::any that lasts
// only for the call, so both fields are copied out.
struct Sent {
    Msg e;
    std::vector<VersionManager::Param> param;
};

class VersionManagerTest : public ::testing::Test {
protected:
    TempDir tmp;
    TestSupport::UpdateServer server;
    std::unique_ptr<Engine::Runtime> rt;
    VersionManager* vm = nullptr;
    std::mutex lock;
    std::vector<Sent> messages;
    std::vector<std::string> stages;
    std::vector<size_t> messagesBeforeStage;  // how many messages had been sent when each stage was
    std::vector<std::string> events;          // other bus events

    void SetUp() override {
        VersionInfo::localPatchVer = VersionInfo::onlinePatchVer = 0;
        VersionInfo::onlineVersionInfo.clear();
        VersionInfo::clientVersion = 1;
        VersionManager::pauseDownload = false;
        VersionManager::curDownLoadSize = 0;
        UpdateServices::busReady = [] { return true; };
        UpdateServices::dispatch = [this](const std::string& id, std::any param) {
            std::lock_guard<std::mutex> g(lock);
            if (id == VersionManager::EVENT_NAME) {
                auto& m = std::any_cast<VersionManager::MessageStruct&>(param);
                messages.push_back({m.e, m.param});
            } else {
                events.push_back(id);
            }
        };
        UpdateServices::track = [this](const std::string& stage, bool) {
            std::lock_guard<std::mutex> g(lock);
            stages.push_back(stage);
            messagesBeforeStage.push_back(messages.size());
        };
        AppConst::SEVER_URL_IP = server.Base();
        Start();
    }
    void TearDown() override {
        rt.reset();
        UpdateServices::busReady = nullptr;
        UpdateServices::dispatch = nullptr;
        UpdateServices::track = nullptr;
    }

    // A new process start on the same data folder.
    void Start() {
        rt.reset();
        rt = std::make_unique<Engine::Runtime>();
        rt->app().persistentDataPath = (tmp / "pd").string();
        rt->app().packagePath = (tmp / "pkg").string();
        fs::create_directories(tmp / "pd");
        vm = Engine::SceneObject::Create("GameManager")->AddComponent<VersionManager>();
        rt->StepFrames(1);
        std::lock_guard<std::mutex> g(lock);
        messages.clear();
        stages.clear();
        messagesBeforeStage.clear();
    }

    // A routine started on the manager has nobody to return a value to, so this wrapper writes the
    // result and the end mark through pointers. Their targets must live until the routine ends or
    // is stopped. The inner routine is passed by value, so it lives in the wrapper's own frame.
    template <class T>
    static Engine::Routine<> Drive(Engine::Routine<T> r, std::optional<T>* out, bool* done) {
        *out = co_await std::move(r);
        *done = true;
    }
    // Runs a routine of the manager to its end, bounded by a real deadline. Frames take no clock time
    // while a transfer runs (the loopback network is never idle by the game's clock) and `dt`
    // seconds otherwise, so waits between attempts pass.
    template <class T>
    std::optional<T> Run(Engine::Routine<T> r, double dt = 0.1) {
        // Stays empty if the deadline passes. For a routine that itself returns an optional, the
        // outer level says whether it ended and the inner one what it answered.
        std::optional<T> out;
        bool done = false;
        vm->StartRoutine(Drive(std::move(r), &out, &done));
        TestSupport::PollUntil([&] { return done; }, [&] {
            rt->StepFrames(1, Engine::WebRequest::ActiveCount() > 0 ? 0.0 : dt);
            std::this_thread::yield();
        }, std::chrono::seconds(20));
        EXPECT_TRUE(done) << "routine did not end";
        return out;
    }
    // The whole boot update: check, then the plan.
    std::optional<bool> Boot() {
        auto need = Run(vm->NeedUpdateClient());
        // The three tests are "did not end", "the check failed" and "the client is too old", and
        // the plan starts only when none holds. A Boot result of false therefore means that the
        // plan ran and failed, while an empty one means that it was not started.
        if (!need || !*need || *need != std::optional<bool>(false)) return std::nullopt;
        return Run(vm->StartUpdateVersion());
    }

    // Progress messages come in varying numbers, so a run of equal Download or Unzip messages
    // counts once, while other kinds are kept one by one. CheckVersion, Download, Download,
    // DownloadSucc gives three entries.
    std::vector<Msg> Kinds() {
        std::lock_guard<std::mutex> g(lock);
        std::vector<Msg> out;
        for (auto& m : messages)
            if (out.empty() || out.back() != m.e || (m.e != Msg::Download && m.e != Msg::Unzip)) out.push_back(m.e);
        return out;
    }
    // Searches from the newest message back and returns a copy, because the list may grow once the
    // lock is released.
    std::optional<Sent> Last(Msg e) {
        std::lock_guard<std::mutex> g(lock);
        for (auto it = messages.rbegin(); it != messages.rend(); ++it)
            if (it->e == e) return *it;
        return std::nullopt;
    }

    std::string Reply(int resversion, const std::vector<std::pair<std::string, std::string>>& files, int apk = 1) {
        return server.Reply(apk, resversion, files);
    }
    // Builds the archive, serves it under the same name and returns the digest of the served
    // bytes, ready to go into a reply.
    std::string AddArchive(const std::string& name, const std::vector<TestSupport::ZipEntry>& entries) {
        TestSupport::BuildZip(tmp / name, entries);
        server.Serve(name, ReadFile(tmp / name));
        return LowerMD5(server.Archive(name));
    }
    // Archives unpack here. Save files of running downloads lie one level up, in "pd" itself,
    // named after the archive followed by the target version.
    fs::path Root() const { return tmp / "pd/data"; }
    fs::path VersionFile() const { return Root() / "data/res/version.txt"; }
};

// The same length and seed give the same bytes, so a test can build the expected content again
// instead of keeping it. The unsigned arithmetic wraps by definition. With seed 0, x starts at 1,
// the first step gives 1103527590, and its top byte is 65, the letter A.
std::string Blob(size_t n, int seed) {
    std::string s(n, '\0');
    uint32_t x = static_cast<uint32_t>(seed) * 2654435761u + 1;
    for (auto& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);  // incompressible, so the archive is as large as its data
    }
    return s;
}

// A job the test runs itself, on the test's thread, when it chooses to.
class HeldJob : public UpdateJob {
public:
    explicit HeldJob(std::function<void()> body) : body_(std::move(body)) {}
    bool IsDone() const override { return done_; }
    std::optional<std::string> error() const override { return error_; }
    void Run() {
        try {
            body_();
        } catch (const std::exception& e) {
            error_ = e.what();
        }
        done_ = true;
    }

private:
    std::function<void()> body_;
    bool done_ = false;
    std::optional<std::string> error_;
};

}  // namespace

TEST_F(VersionManagerTest, FirstStartAppliesTwoArchivesInOrderAndTheNextStartFetchesNothing) {
    const std::string a = Blob(400000, 1), b = Blob(300000, 2);
    // Both archives carry lua/main.lua, so its final content shows the order in which they were
    // applied. The other file of each archive shows that the second did not wipe out the first.
    std::string m1 = AddArchive("1to2.zip", {{"lua/main.lua", "v2"}, {"res/a.bin", a}});
    std::string m2 = AddArchive("2to3.zip", {{"lua/main.lua", "v3"}, {"res/b.bin", b}});
    server.SetVersionReply(Reply(3, {{"1to2.zip", m1}, {"2to3.zip", m2}}));

    EXPECT_EQ(Boot(), true);
    EXPECT_EQ(ReadFile(Root() / "lua/main.lua"), "v3");  // the second archive was applied last
    EXPECT_TRUE(ReadFile(Root() / "res/a.bin") == a);
    EXPECT_TRUE(ReadFile(Root() / "res/b.bin") == b);
    EXPECT_EQ(ReadFile(VersionFile()), "3");
    EXPECT_EQ(VersionInfo::localPatchVer, 3);
    // The trailing 3 is the version the plan leads to, not the one a single archive leads to, so
    // 1to2.zip also gets it.
    EXPECT_FALSE(fs::exists(tmp / "pd/1to2.zip3"));  // save files go once unpacked
    EXPECT_FALSE(fs::exists(tmp / "pd/2to3.zip3"));
    // CheckVersion comes first, then each archive is downloaded and unpacked before the next
    // download begins.
    EXPECT_THAT(Kinds(), testing::ElementsAre(Msg::CheckVersion, Msg::Download, Msg::DownloadSucc,
                                              Msg::Unzip, Msg::Download, Msg::DownloadSucc, Msg::Unzip));
    // The server records "-" for a request without a range. Two of them mean that each archive was
    // fetched once, from its first byte.
    EXPECT_THAT(server.Ranges(), testing::ElementsAre("-", "-"));
    // Only these stages have to be present. Their order and other stages are left open.
    EXPECT_THAT(stages, testing::IsSupersetOf({"hotfix_local_version_retrieve", "hotfix_version_prepare_start",
                                               "hotfix_download_start", "hotfix_download_end", "hotfix_unzip_end"}));
    ASSERT_EQ(server.Queries().size(), 1u);
    EXPECT_EQ(server.Queries()[0], "/updaty2/zs/resource2.php?game=com.tarnwick.game.quillmoor&coreversion=1&cppversion=1"
                                 "&resversion=1&client_version=1&device_id=headless-device");

    Start();
    EXPECT_EQ(Boot(), true);
    // The local version is now 3, equal to the online one, so no archive is left to apply. The
    // plan still ends with true, as having nothing to do is a success.
    EXPECT_THAT(server.Queries().back(), testing::HasSubstr("&resversion=3&"));
    EXPECT_EQ(server.Ranges().size(), 2u);  // nothing fetched
    EXPECT_THAT(Kinds(), testing::ElementsAre(Msg::CheckVersion));
}

// The first answer breaks off at half the archive. The bytes received stay in the save file, and
// the next request asks for the rest: with 1000 bytes in all, 500 are kept and the range starts at
// offset 500.
TEST_F(VersionManagerTest, ACutDownloadResumesWithARangeAfterTheRetryInterval) {
    const std::string data = Blob(600000, 3);
    std::string m = AddArchive("1to2.zip", {{"res/big.bin", data}});
    server.SetVersionReply(Reply(2, {{"1to2.zip", m}}));
    server.CutFirstAnswer();
    EXPECT_EQ(Boot(), true);
    auto ranges = server.Ranges();
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0], "-");
    const size_t half = server.Archive("1to2.zip").size() / 2;
    EXPECT_EQ(ranges[1], "bytes=" + std::to_string(half) + "-");
    EXPECT_TRUE(ReadFile(Root() / "res/big.bin") == data);
    // The count is not set back by the successful second attempt.
    EXPECT_EQ(vm->downloadRetryTime, 1);
}

// The server ignores the range and sends the archive from its start. Appending that to the 50 old
// bytes would give a wrong digest, so the save file has to be emptied before the new bytes are
// written.
TEST_F(VersionManagerTest, AWholeAnswerToARangeRequestRestartsTheSaveFile) {
    std::string m = AddArchive("1to2.zip", {{"a.txt", "fresh"}});
    server.SetVersionReply(Reply(2, {{"1to2.zip", m}}));
    server.IgnoreRange();
    WriteFile(tmp / "pd/1to2.zip2", std::string(50, 'j'));  // a partial save file of the same patch
    EXPECT_EQ(Boot(), true);
    EXPECT_EQ(server.Ranges().at(0), "bytes=50-");
    EXPECT_EQ(ReadFile(Root() / "a.txt"), "fresh");
    EXPECT_FALSE(Last(Msg::ZipError));
}

TEST_F(VersionManagerTest, AFullSaveFileGoesStraightToVerification) {
    std::string m = AddArchive("1to2.zip", {{"a.txt", "kept"}});
    server.SetVersionReply(Reply(2, {{"1to2.zip", m}}));
    // The save file already has the declared size, so there is nothing to ask for and the digest
    // check comes next without a request.
    WriteFile(tmp / "pd/1to2.zip2", server.Archive("1to2.zip"));
    EXPECT_EQ(Boot(), true);
    EXPECT_TRUE(server.Ranges().empty());
    EXPECT_EQ(ReadFile(Root() / "a.txt"), "kept");
}

TEST_F(VersionManagerTest, WrongDigestGivesZipErrorWithBothDigestsAndDropsTheSaveFile) {
    std::string m = AddArchive("1to2.zip", {{"a.txt", "x"}});
    const std::string upper = MD5Helper::ComputeMD5(std::string_view(server.Archive("1to2.zip")));
    server.SetVersionReply(Reply(2, {{"1to2.zip", upper}}));  // upper case never matches
    EXPECT_EQ(Boot(), false);
    auto zipError = Last(Msg::ZipError);
    ASSERT_TRUE(zipError);
    // The parameters are the archive name, the digest from the reply and the digest computed from
    // the file, in this order.
    EXPECT_EQ(std::get<std::string>(zipError->param.at(0)), "1to2.zip");
    EXPECT_EQ(std::get<std::string>(zipError->param.at(1)), upper);
    EXPECT_EQ(std::get<std::string>(zipError->param.at(2)), m);
    // The save file must go. It has the full declared size, so the next start would take it for a
    // finished download and fail on the same bytes again.
    EXPECT_FALSE(fs::exists(tmp / "pd/1to2.zip2"));
    EXPECT_FALSE(fs::exists(Root() / "a.txt"));
    EXPECT_FALSE(fs::exists(VersionFile()));
}

TEST_F(VersionManagerTest, AnArchiveLeavingTheRootFailsAndWritesNothingOutside) {
    std::string m1 = AddArchive("1to2.zip", {{"ok.txt", "1"}});
    std::string m2 = AddArchive("2to3.zip", {{"../escaped.txt", "bad"}});
    server.SetVersionReply(Reply(3, {{"1to2.zip", m1}, {"2to3.zip", m2}}));
    EXPECT_EQ(Boot(), false);
    auto failed = Last(Msg::UnzipFailed);
    ASSERT_TRUE(failed);
    EXPECT_EQ(std::get<std::string>(failed->param.at(0)), "2to3.zip");
    EXPECT_FALSE(fs::exists(tmp / "pd/escaped.txt"));
    EXPECT_TRUE(fs::exists(Root() / "ok.txt"));  // the first archive stays applied
    EXPECT_FALSE(fs::exists(VersionFile()));     // the number keeps its old value
    EXPECT_FALSE(fs::exists(tmp / "pd/2to3.zip3"));
    // The unpack's end stage follows its failure message.
    const auto last = std::find(stages.rbegin(), stages.rend(), "hotfix_unzip_end");
    ASSERT_NE(last, stages.rend());
    const size_t sentBefore = messagesBeforeStage[stages.rend() - last - 1];
    ASSERT_GE(sentBefore, 1u);
    EXPECT_EQ(messages[sentBefore - 1].e, Msg::UnzipFailed);
}

TEST_F(VersionManagerTest, TheSaveFileAndThePatchNumberAreHandledOnJobsOnly) {
    const std::string data = Blob(300000, 9);
    const std::string m = AddArchive("1to2.zip", {{"res/a.bin", data}});
    VersionInfo::localPatchVer = 1;
    VersionInfo::onlineVersionInfo = Reply(2, {{"1to2.zip", m}});
    std::vector<std::shared_ptr<HeldJob>> held;
    UpdateServices::startJob = [&](std::function<void()> body) {
        held.push_back(std::make_shared<HeldJob>(std::move(body)));
        return std::shared_ptr<UpdateJob>(held.back());
    };
    std::optional<bool> result;
    bool done = false;
    vm->StartRoutine(Drive(vm->UpdateVersion(), &result, &done));
    // Frames until the routine has asked for `n` jobs.
    auto framesUntilJob = [&](size_t n) {
        return TestSupport::PollUntil([&] { return held.size() >= n; },
                                      [&] { rt->StepFrames(1, Engine::WebRequest::ActiveCount() > 0 ? 0.0 : 0.1); },
                                      std::chrono::seconds(20));
    };
    const fs::path save = tmp / "pd/1to2.zip2";
    ASSERT_TRUE(framesUntilJob(1));
    held[0]->Run();  // the digest
    ASSERT_TRUE(framesUntilJob(2));
    held[1]->Run();  // the extraction
    EXPECT_TRUE(ReadFile(Root() / "res/a.bin") == data);

    // Whatever the frames do meanwhile, the save file and the number wait for their job.
    ASSERT_TRUE(framesUntilJob(3)) << "the save file is not deleted on a job";
    rt->StepFrames(3);
    EXPECT_TRUE(fs::exists(save));
    EXPECT_FALSE(fs::exists(VersionFile()));
    EXPECT_FALSE(done);
    EXPECT_EQ(held.size(), 3u);
    held[2]->Run();
    EXPECT_FALSE(fs::exists(save));
    EXPECT_EQ(ReadFile(VersionFile()), "2");
    rt->StepFrames(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(result, std::optional<bool>(true));
    UpdateServices::startJob = nullptr;

    // A number that cannot be written fails the plan; the archive stays applied.
    fs::remove_all(Root() / "data");
    WriteFile(Root() / "data", "a file where the number's folder goes");
    Engine::LogCapture log;
    EXPECT_EQ(Run(vm->UpdateVersion()), std::optional<bool>(false));
    EXPECT_TRUE(log.Contains("cannot write the patch number: "));
    EXPECT_TRUE(ReadFile(Root() / "res/a.bin") == data);
}

TEST_F(VersionManagerTest, AVersionReplyLongerThanTheBoundFailsTheCheck) {
    constexpr size_t kMax = static_cast<size_t>(UpdateSettings::VersionReplyMaxBytes);
    // A reply padded to exactly the bound is read; one byte more is not, nor one without a length
    // that never ends.
    const std::string reply = Reply(2, {});
    const std::string atBound = reply + std::string(kMax - reply.size(), ' ');
    server.SetVersionReply(atBound);
    EXPECT_EQ(Run(vm->NeedUpdateClient()), std::optional<std::optional<bool>>(false));
    EXPECT_EQ(VersionInfo::onlineVersionInfo.size(), kMax);

    TestSupport::HttpServer endless;
    endless.http().Get(R"(/endless/resource2\.php)", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink& sink) {
            static const std::string block(64 << 10, ' ');
            return sink.write(block.data(), block.size());  // until the client goes away
        });
    });
    endless.Start();

    struct Case {
        const char* what;
        std::function<void()> serve;
    };
    for (const Case& c : {Case{"one byte over, with its length", [&] { server.SetVersionReply(atBound + " "); }},
                          Case{"endless, without a length",
                               [&] { vm->urlConfig["downLoadServerUrl"] = endless.Base() + "endless/"; }}}) {
        SCOPED_TRACE(c.what);
        c.serve();
        VersionInfo::onlineVersionInfo = "earlier";
        messages.clear();
        Engine::LogCapture log;
        auto r = Run(vm->NeedUpdateClient());
        ASSERT_TRUE(r.has_value());
        EXPECT_FALSE(r->has_value());  // none: the check failed
        auto failed = Last(Msg::CheckVersionFailed);
        ASSERT_TRUE(failed);
        EXPECT_EQ(std::get<std::string>(failed->param.at(2)),
                  "the version reply is longer than " + std::to_string(kMax) + " bytes");
        EXPECT_EQ(VersionInfo::onlineVersionInfo, "earlier");
        EXPECT_FALSE(log.Contains("Get Version Response: "));
    }
}

TEST_F(VersionManagerTest, ClientTooOldAndFailedOrMalformedReplies) {
    server.SetVersionReply(Reply(2, {}, 2));
    // The client version is 1 and the reply asks for 2. The outer optional says that the check
    // ended, the inner true that the client must be replaced.
    EXPECT_EQ(Run(vm->NeedUpdateClient()), std::optional<std::optional<bool>>(true));
    EXPECT_TRUE(Last(Msg::UpdateClient));

    // A server may tell an old client only that it is too old: no plan comes with that answer.
    for (const char* body : {R"({"apk_version": "5"})", R"({"apk_version": 5})"}) {
        // Both forms of the number work here. The check therefore judges apk_version before it
        // needs host, current or resources.
        SCOPED_TRACE(body);
        server.SetVersionReply(body);
        messages.clear();
        EXPECT_EQ(Run(vm->NeedUpdateClient()), std::optional<std::optional<bool>>(true));
        EXPECT_TRUE(Last(Msg::UpdateClient));
        EXPECT_FALSE(Last(Msg::CheckVersionFailed));
    }

    VersionInfo::clientVersion = 2;  // equal: may go on
    server.SetVersionReply(Reply(2, {}, 2));
    EXPECT_EQ(Run(vm->NeedUpdateClient()), std::optional<std::optional<bool>>(false));

    // A plan that is not the JSON described is refused when the plan is needed.
    server.SetVersionReply(R"({"apk_version":1,"host":"h","current":{"resversion":2},"resources":[]})");
    messages.clear();
    // The check passes although resversion is a number instead of text, because the plan is not
    // examined yet. The fault surfaces in UpdateVersion, which ends with DownloadFailed and writes
    // no version.
    EXPECT_EQ(Run(vm->NeedUpdateClient()), std::optional<std::optional<bool>>(false));
    EXPECT_EQ(Run(vm->UpdateVersion()), std::optional<bool>(false));
    EXPECT_TRUE(Last(Msg::DownloadFailed));
    EXPECT_FALSE(fs::exists(VersionFile()));

    struct Case {
        int status;
        std::string body;
        // This is the HTTP status, so a reply that arrived well but cannot be read is reported
        // with 200. Receivers of the message cannot tell success by the status.
        int64_t reportedStatus;
    };
    for (const Case& c : {Case{500, "oops", 500}, Case{200, "<html>maintenance</html>", 200},
                          Case{200, R"({"host":"h","current":{"resversion":"2"},"resources":[]})", 200},
                          Case{200, R"({"apk_version":"five"})", 200}}) {
        SCOPED_TRACE(c.body);
        server.SetVersionReply(c.body, c.status);
        messages.clear();
        auto r = Run(vm->NeedUpdateClient());
        // The check must have ended before its inner value can be read. A failure is then the
        // empty inner value, distinct from both true and false.
        ASSERT_TRUE(r.has_value());
        EXPECT_FALSE(r->has_value());  // none: the check failed
        auto failed = Last(Msg::CheckVersionFailed);
        ASSERT_TRUE(failed);
        // The failure message carries the requested address first and the status as a 64-bit
        // integer second.
        EXPECT_THAT(std::get<std::string>(failed->param.at(0)), testing::HasSubstr("resource2.php?game="));
        EXPECT_EQ(std::get<int64_t>(failed->param.at(1)), c.reportedStatus);
    }
}

TEST_F(VersionManagerTest, SixFailedAttemptsGiveDownloadFailedAndAFurtherFailureEndsAtOnce) {
    std::string m = AddArchive("1to2.zip", {{"a.txt", "x"}});
    server.SetVersionReply(Reply(2, {{"1to2.zip", m}}));
    server.SetArchiveStatus(404);
    Engine::LogCapture log;
    const double before = rt->clock().time;
    // The first attempt is followed by five retries, which makes six requests. Frames take no
    // clock time during a transfer, so the time measured below comes from the waits between the
    // attempts.
    EXPECT_EQ(Boot(), false);
    EXPECT_EQ(server.Ranges().size(), 6u);
    EXPECT_GE(rt->clock().time - before, 5 * vm->downloadRetryInterval);  // five waits between six attempts
    EXPECT_TRUE(Last(Msg::DownloadFailed));
    EXPECT_EQ(log.Count("!!!Download Update Package HTTP Error, Response Code: 404"), 6u);
    // The save file was created but received nothing. Had the 404 page been written to it, a later
    // attempt would resume behind that text.
    EXPECT_EQ(fs::file_size(tmp / "pd/1to2.zip2"), 0u);  // the error page never reached the save file

    // The retry count belongs to the manager and still stands at its maximum, so this plan gets
    // one attempt: 6 + 1 = 7 requests.
    EXPECT_EQ(Boot(), false);
    EXPECT_EQ(server.Ranges().size(), 7u);  // one attempt, no wait
}

TEST_F(VersionManagerTest, AStalledConnectionCountsAsAFailedAttempt) {
    const std::string data = Blob(200000, 4);
    std::string m = AddArchive("1to2.zip", {{"a.bin", data}});
    server.SetVersionReply(Reply(2, {{"1to2.zip", m}}));
    // The answer stops after its first block until the test lets it go.
    auto released = std::make_shared<std::atomic<bool>>(false);
    const std::string whole = server.Archive("1to2.zip");
    server.http().Get("/stall/1to2.zip", [released, whole](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(whole.size(), "application/zip",
                                 [released, whole](size_t offset, size_t, httplib::DataSink& sink) {
                                     // Sends 1000 bytes and then holds the connection open without
                                     // data. Returning false after the release ends the answer
                                     // early.
                                     sink.write(whole.data() + offset, 1000);
                                     while (!released->load()) std::this_thread::yield();
                                     return false;
                                 });
    });
    nlohmann::json reply = nlohmann::json::parse(server.VersionReply());
    // Only the host changes, so size and digest still describe the real archive. The host has no
    // closing slash here, and the request still reaches the route below it.
    reply["host"] = server.Base() + "stall";
    server.SetVersionReply(reply.dump());
    ASSERT_EQ(Run(vm->NeedUpdateClient()), std::optional<std::optional<bool>>(false));

    std::optional<bool> result;
    bool done = false;
    // Started by hand and not through Run, which gives frames no clock time during a transfer. The
    // idle time would then stay at zero and the time-out could not occur.
    vm->StartRoutine(Drive(vm->StartUpdateVersion(), &result, &done));
    // Frames without clock time until the first block is in, then quiet frames.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The existence test comes first because file_size throws for a missing file. Waiting for the
    // first 1000 bytes separates a stall in the middle of a transfer from a slow connect.
    while (!fs::exists(tmp / "pd/1to2.zip2") || fs::file_size(tmp / "pd/1to2.zip2") < 1000) {
        ASSERT_LT(std::chrono::steady_clock::now(), end);
        rt->StepFrames(1, 0.0);
    }
    Engine::LogCapture log;
    // Four frames of 0.25 seconds make one second. If the time-out were 10 seconds, this would be
    // 40 frames: the first 36 cover 9 seconds and must stay quiet, and up to 8 more reach 11
    // seconds, by which time the error has to be logged.
    const int quietFrames = static_cast<int>(UpdateSettings::ArchiveIdleTimeoutSeconds * 4);
    for (int i = 0; i < quietFrames - 4; ++i) rt->StepFrames(1, 0.25);
    EXPECT_FALSE(log.Contains("no data for"));  // not before the time-out
    for (int i = 0; i < 8 && !log.Contains("no data for"); ++i) rt->StepFrames(1, 0.25);
    // The handler spins until this is set, so it has to happen before the server is shut down, and
    // it happens whether or not the message came.
    released->store(true);
    EXPECT_TRUE(log.Contains("!!!Download Update Package Network Error: no data for"));
    EXPECT_EQ(vm->downloadRetryTime, 1);
    // The routine is still waiting to retry and holds pointers to the two local variables, so it
    // must stop before they go out of scope.
    vm->StopAllRoutines();
}

// CheckCanDownload sets the pause from the size, the kind of network and the user's choice, and
// sends a message only in the first and fourth case. It is static, so no manager is needed.
TEST(VersionManagerGate, CarrierDataHoldsLargeArchivesOnly) {
    Engine::Runtime rt;
    std::vector<Msg> sent;
    UpdateServices::dispatch = [&](const std::string&, std::any p) {
        sent.push_back(std::any_cast<VersionManager::MessageStruct&>(p).e);
    };
    struct Case {
        int64_t size;
        Engine::Reachability net;
        bool useMobileData;
        bool pausedBefore;
        bool pausedAfter;
        std::vector<Msg> messages;
    };
    // This is 150 * 1024 * 1024. An archive of exactly this size already counts as large, as the
    // first two cases show: the limit pauses on carrier data, one byte less clears an earlier
    // pause.
    const int64_t limit = 157286400;
    const Case cases[] = {
        {limit, Engine::Reachability::ViaCarrierData, false, false, true, {Msg::DownloadUseMobileData}},
        {limit - 1, Engine::Reachability::ViaCarrierData, false, true, false, {}},
        {limit, Engine::Reachability::ViaCarrierData, true, false, true, {}},
        {limit, Engine::Reachability::ViaLocalAreaNetwork, false, true, false, {Msg::DownloadUseWifi}},
        {limit, Engine::Reachability::ViaLocalAreaNetwork, false, false, false, {}},
    };
    // In the third case useMobileData suppresses the question to the user, but the pause is still
    // set. On a local network the pause is lifted, and DownloadUseWifi is sent only if there was a
    // pause to lift.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        sent.clear();
        rt.app().reachability = c.net;
        VersionManager::curDownLoadSize = c.size;
        VersionManager::useMobileData = c.useMobileData;
        VersionManager::pauseDownload = c.pausedBefore;
        VersionManager::CheckCanDownload();
        EXPECT_EQ(VersionManager::pauseDownload, c.pausedAfter);
        EXPECT_EQ(sent, c.messages);
    }
    // The hook refers to the local list of messages, so it must be gone before this function
    // returns.
    UpdateServices::dispatch = nullptr;
    VersionManager::pauseDownload = false;
    VersionManager::curDownLoadSize = 0;
}

TEST(VersionManagerClear, ClearDownLoadDataJudgesEachFolderByItsOwnName) {
    TempDir tmp;
    Engine::Runtime rt;
    // The data folder's own path contains "assetbundle": only the folder names must count.
    const fs::path pd = tmp / "assetbundle-home/pd";
    rt.app().persistentDataPath = pd.string();
    // "data", "Data" and the assetbundle folder are to be deleted and "logs" is to stay. A search
    // for "assetbundle" in the full path would match all four, since it also occurs in the parent
    // folder.
    for (const char* d : {"data", "Data", "assetbundle_cache", "logs"}) WriteFile(pd / d / "f.txt", "x");
    // Save files are named after the archive plus a version, so they do not end in ".zip" and have
    // to be recognised in another way.
    WriteFile(pd / "1to2.zip7", "partial");
    VersionManager::ClearDownLoadData();
    EXPECT_FALSE(fs::exists(pd / "data"));
    EXPECT_FALSE(fs::exists(pd / "Data"));
    EXPECT_FALSE(fs::exists(pd / "assetbundle_cache"));
    EXPECT_FALSE(fs::exists(pd / "1to2.zip7"));
    EXPECT_TRUE(fs::exists(pd / "logs/f.txt"));
}

TEST_F(VersionManagerTest, AbsurdDeclaredArchiveSizesRefuseThePlanBeforeAnyDownload) {
    std::string m = AddArchive("1to2.zip", {{"a.txt", "x"}});
    // The smallest size above the limit. Together with zero, a negative number and the largest
    // 64-bit value it covers both ends of the accepted range.
    const std::string tooLarge = std::to_string(UpdateSettings::ArchiveMaxBytes + 1);
    for (const std::string& size : {std::string("9223372036854775807"), std::string("0"), std::string("-1"), tooLarge}) {
        SCOPED_TRACE(size);
        nlohmann::json reply = nlohmann::json::parse(Reply(2, {{"1to2.zip", m}}));
        reply["resources"][0]["size"] = size;
        server.SetVersionReply(reply.dump());
        messages.clear();
        EXPECT_EQ(Boot(), false);
        EXPECT_TRUE(Last(Msg::DownloadFailed));
        EXPECT_FALSE(Last(Msg::Download));  // no progress shown for a size we refuse
        // No request at all was made for an archive: the declared size is judged before the first
        // attempt.
        EXPECT_TRUE(server.Ranges().empty());
        EXPECT_FALSE(fs::exists(Root() / "a.txt"));
        EXPECT_FALSE(fs::exists(VersionFile()));
    }
}

TEST_F(VersionManagerTest, AServerSendingMoreThanDeclaredIsCutOffAtTheDeclaredSize) {
    std::string m = AddArchive("1to2.zip", {{"a.bin", Blob(100000, 5)}});
    const std::string archive = server.Archive("1to2.zip");
    // The true archive is followed by 4 MiB of filler. The reply declares only the archive's own
    // size, so the surplus begins exactly where the client has to stop writing.
    const std::string padded = archive + std::string(4 << 20, 'z');
    server.http().Get("/more/1to2.zip", [padded](const httplib::Request&, httplib::Response& res) {
        res.set_content(padded, "application/zip");
    });
    nlohmann::json reply = nlohmann::json::parse(Reply(2, {{"1to2.zip", m}}));
    reply["host"] = server.Base() + "more";
    server.SetVersionReply(reply.dump());
    Engine::LogCapture log;
    EXPECT_EQ(Boot(), true);  // the declared bytes are the archive; the digest accepts them
    EXPECT_TRUE(log.Contains("!!!Download Update Package Error: the server sent more than the declared " +
                             std::to_string(archive.size()) + " bytes"));
    // The overrun counts as a failed attempt, yet the save file now holds exactly the declared
    // bytes. The next attempt finds it full and goes on to the digest check.
    EXPECT_EQ(vm->downloadRetryTime, 1);
    EXPECT_EQ(ReadFile(Root() / "a.bin"), Blob(100000, 5));
    std::lock_guard<std::mutex> g(lock);
    for (auto& s : messages) {
        if (s.e != Msg::Download) continue;
        // Parameter 0 is the finished fraction and parameter 2 the total size. Counting the
        // surplus bytes would push the fraction above 1.
        const float p = std::get<float>(s.param.at(0));
        EXPECT_TRUE(p >= 0.0f && p <= 1.0f) << p;
        EXPECT_EQ(std::get<int64_t>(s.param.at(2)), static_cast<int64_t>(archive.size()));
    }
}

TEST_F(VersionManagerTest, AnArchiveShorterThanDeclaredIsAFailedAttempt) {
    std::string m = AddArchive("1to2.zip", {{"a.txt", "short"}});
    const size_t real = server.Archive("1to2.zip").size();
    nlohmann::json reply = nlohmann::json::parse(Reply(2, {{"1to2.zip", m}}));
    // The digest fits the real archive and only the length is wrong, by 10 bytes. An answer that
    // ends cleanly is still a failure when the declared size has not been reached.
    reply["resources"][0]["size"] = std::to_string(real + 10);
    server.SetVersionReply(reply.dump());
    Engine::LogCapture log;
    EXPECT_EQ(Boot(), false);
    EXPECT_TRUE(log.Contains("!!!Download Update Package Error: received " + std::to_string(real) + " of the declared " +
                             std::to_string(real + 10) + " bytes"));
    EXPECT_TRUE(Last(Msg::DownloadFailed));
    EXPECT_FALSE(fs::exists(Root() / "a.txt"));
    EXPECT_FALSE(fs::exists(VersionFile()));
}

TEST_F(VersionManagerTest, RedirectsAreFollowedAFewTimesAndOtherAnswersFailWithTheirStatus) {
    std::string m = AddArchive("1to2.zip", {{"a.txt", "moved"}});
    const std::string files = server.FilesUrl();
    server.http().Get("/moved/1to2.zip", [files](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(files + "1to2.zip", 302);
    });
    server.http().Get("/loop/1to2.zip", [](const httplib::Request&, httplib::Response& res) {
        // This address redirects to itself, so only a limit on the number of redirects ends the
        // attempt. The redirect's own status 302 is then reported.
        res.set_redirect("/loop/1to2.zip", 302);
    });
    server.http().Get("/empty/1to2.zip", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    // Changes the host in an otherwise valid reply, so each route is asked for the same archive
    // with the same size and digest.
    auto Via = [&](const std::string& host) {
        nlohmann::json reply = nlohmann::json::parse(Reply(2, {{"1to2.zip", m}}));
        reply["host"] = server.Base() + host;
        server.SetVersionReply(reply.dump());
    };

    Via("moved");
    EXPECT_EQ(Boot(), true);
    EXPECT_EQ(ReadFile(Root() / "a.txt"), "moved");

    // A 204 belongs to the success class but brings no archive, so it has to be treated like any
    // other wrong status.
    for (auto [host, status] : {std::pair<const char*, int>{"loop", 302}, {"empty", 204}}) {
        SCOPED_TRACE(host);
        // The successful update before this loop has set the version to 2. Both the field and the
        // file have to go back, or the plan would be empty and no request would be made.
        VersionInfo::localPatchVer = 1;
        fs::remove(VersionFile());
        Via(host);
        // The manager keeps its count from the previous round. Starting at 0 again gives each
        // route its full six attempts.
        vm->downloadRetryTime = 0;
        Engine::LogCapture log;
        EXPECT_EQ(Boot(), false);
        EXPECT_EQ(log.Count("!!!Download Update Package HTTP Error, Response Code: " + std::to_string(status)), 6u);
        EXPECT_TRUE(Last(Msg::DownloadFailed));
        EXPECT_EQ(fs::file_size(tmp / "pd/1to2.zip2"), 0u);  // no redirect or empty body reached the save file
        fs::remove(tmp / "pd/1to2.zip2");
    }
}

TEST_F(VersionManagerTest, ATricklingServerCountsAsAStalledAttempt) {
    std::string m = AddArchive("1to2.zip", {{"a.bin", Blob(200000, 6)}});
    auto released = std::make_shared<std::atomic<bool>>(false);
    const std::string whole = server.Archive("1to2.zip");
    // One byte at a time, each soon enough to keep any idle timer from running out.
    server.http().Get("/trickle/1to2.zip", [released, whole](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(whole.size(), "application/zip",
                                 [released, whole](size_t offset, size_t, httplib::DataSink& sink) {
                                     // Once released, the handler drops the connection instead of
                                     // sending the rest of the archive byte by byte.
                                     if (released->load()) return false;
                                     std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                     sink.write(whole.data() + offset, 1);
                                     return true;
                                 });
    });
    nlohmann::json reply = nlohmann::json::parse(Reply(2, {{"1to2.zip", m}}));
    reply["host"] = server.Base() + "trickle";
    server.SetVersionReply(reply.dump());
    ASSERT_EQ(Run(vm->NeedUpdateClient()), std::optional<std::optional<bool>>(false));

    std::optional<bool> result;
    bool done = false;
    vm->StartRoutine(Drive(vm->StartUpdateVersion(), &result, &done));
    const fs::path save = tmp / "pd/1to2.zip2";
    Engine::LogCapture log;
    // Frames without clock time until a further byte is in, then one of a quarter second.
    const int windowFrames = static_cast<int>(UpdateSettings::ArchiveSpeedWindowSeconds * 4);
    // Steps frames without clock time until the save file has grown, then lets a quarter second
    // pass. Every such quarter follows fresh data, so the idle time-out cannot run out while the
    // average speed stays very low. A missing file counts as size 0.
    auto FrameWithAByte = [&] {
        std::error_code ec;
        const auto before = fs::exists(save) ? fs::file_size(save, ec) : 0;
        EXPECT_TRUE(TestSupport::PollUntil([&] { return fs::exists(save) && fs::file_size(save, ec) > before; },
                                           [&] { rt->StepFrames(1, 0.0); }, std::chrono::seconds(5)));
        rt->StepFrames(1, 0.25);
    };
    // Stops 2 seconds short of the full window, when a verdict on the speed would be too early.
    // The 16 further frames reach 2 seconds beyond it and end as soon as the message appears.
    for (int i = 0; i < windowFrames - 8; ++i) FrameWithAByte();
    EXPECT_FALSE(log.Contains("bytes/s for"));  // not before the window has passed
    for (int i = 0; i < 16 && !log.Contains("bytes/s for"); ++i) FrameWithAByte();
    released->store(true);
    EXPECT_TRUE(log.Contains("!!!Download Update Package Network Error: below " +
                             std::to_string(static_cast<int64_t>(UpdateSettings::ArchiveMinBytesPerSecond)) + " bytes/s for"));
    // Tells the two limits apart: the attempt has to end because of its speed, not because of
    // silence.
    EXPECT_FALSE(log.Contains("no data for"));
    EXPECT_EQ(vm->downloadRetryTime, 1);
    // Ends the pending retry, whose wrapper would otherwise write to result and done after they
    // are gone.
    vm->StopAllRoutines();
}
