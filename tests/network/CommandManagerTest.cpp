#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "NetworkHttpFixture.h"
#include "app/AppConst.h"
#include "app/AppFacade.h"
#include "engine/core/Log.h"
#include "network/CommandManager.h"
#include "network/NetworkManager.h"
#include "network/ReportErrorManager.h"
#include "support/PollUntil.h"
#include "support/Process.h"
#include "support/RefusedPort.h"

using namespace HostFramework;

namespace {

class CommandFixture : public NetTest::HttpFixture {
protected:
    void SetUp() override {
        auto& s = server.http();
        s.Post("/ok", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_content("fine", "text/plain");
        });
        s.Post(R"(/(?:.*/)?saverror2\.php)", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_content("ok", "text/plain");
        });
        // Answers only once the test releases it, so a command can be kept in flight.
        s.Post("/held", [this](const httplib::Request& req, httplib::Response& res) {
            // Recorded before the wait, so a test can see that the request has arrived while its
            // answer is still held back.
            Record(req);
            TestSupport::PollUntil([this] { return release_.load(); });
            res.set_content("late", "text/plain");
        });
        s.Post("/missing", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.status = 404;
        });
        server.Start();
        facade.AddManager<CommandManager>("CommandManager");
        facade.AddManager<NetworkManager>("Network");
        commands = facade.GetManager<CommandManager>("CommandManager");
    }
    void TearDown() override {
        // Released first, so that a handler still waiting in /held can return and does not keep
        // its server thread busy.
        release_ = true;
        facade.RemoveAllManger();
        ReportErrorManager::ResetSources();
    }
    void Record(const httplib::Request& req) {
        std::lock_guard lock(mutex_);
        hits_.push_back({req.path, req.body, req.get_header_value("Content-Type")});
    }
    struct Hit {
        std::string path, body, contentType;
    };
    // Gives a copy, so the caller can look through it without the lock while handlers go on adding
    // requests.
    std::vector<Hit> Hits() {
        std::lock_guard lock(mutex_);
        return hits_;
    }

    struct Outcome {
        int ok = 0, failed = 0;
        int32_t code = 0;
        std::string text;
    };
    // The callbacks keep a reference to the outcome, so it must live until the command has ended
    // or been dropped. The counters show a callback that runs twice, which a flag would hide.
    std::shared_ptr<Command> Make(std::shared_ptr<CommandUrl> url, Outcome& o) {
        auto c = std::make_shared<Command>();
        c->init([&o](const std::string& r) { ++o.ok, o.text = r; },
                [&o](int32_t code, const std::string& m) { ++o.failed, o.code = code, o.text = m; }, std::move(url),
                this);
        return c;
    }
    // With an empty domain address the command goes to the IP address from its first attempt.
    std::shared_ptr<CommandUrl> Ip(const std::string& path) { return std::make_shared<CommandUrl>("", server.Url(path)); }

    AppFacade& facade = AppFacade::Instance();
    CommandManager* commands = nullptr;
    std::mutex mutex_;
    std::vector<Hit> hits_;
    std::atomic<bool> release_{false};
};

TEST_F(CommandFixture, OneCommandInFlightAndOneQueuedStartPerFrame) {
    Outcome a, b, c;
    // Sent before the first frame: all wait for it.
    commands->send(Make(Ip("/ok"), a));
    commands->send(Make(Ip("/missing"), b));
    commands->send(Make(Ip("/ok"), c));
    // The manager has not had its first frame yet, so send only queues. The step below starts the
    // first command and leaves two waiting.
    EXPECT_FALSE(commands->isSending());
    EXPECT_EQ(commands->queued(), 3u);
    rt.Step(1.0 / 60.0);
    EXPECT_TRUE(commands->isSending());
    EXPECT_EQ(commands->queued(), 2u);
    ASSERT_TRUE(StepUntil([&] { return a.ok == 1; }));
    EXPECT_EQ(b.failed + c.ok, 0) << "the next waits for the one before";
    // Commands run one at a time in order, so once c has succeeded, b must already have used up
    // its attempts and failed.
    ASSERT_TRUE(StepUntil([&] { return c.ok == 1; }));
    EXPECT_EQ(b.failed, 1);
    EXPECT_EQ(b.code, 404);
    EXPECT_FALSE(b.text.empty());
    EXPECT_EQ(a.text, "fine");
    // 1 + 3 attempts of the failing one + 1.
    auto hits = Hits();
    ASSERT_EQ(hits.size(), 5u);
    EXPECT_EQ(hits[0].path, "/ok");
    EXPECT_EQ(hits[4].path, "/ok");

    // Idle and started: the first goes at once, the second waits for it.
    Outcome d, e;
    // The manager is now started and idle, so send itself starts the command and no frame is
    // needed in between.
    commands->send(Make(Ip("/ok"), d));
    EXPECT_TRUE(commands->isSending());
    commands->send(Make(Ip("/ok"), e));
    EXPECT_EQ(commands->queued(), 1u);
    ASSERT_TRUE(StepUntil([&] { return e.ok == 1; }));
    EXPECT_EQ(d.ok, 1);
}

TEST_F(CommandFixture, NameResolutionFailureSwitchesToIpForGood) {
    // Only this host name fails to resolve. The second address of the endpoint leads to the local
    // server, so every recorded request was made after the switch.
    Engine::WebRequest::TestHook::FailResolve("api.nowhere.test");
    Engine::LogCapture log;
    auto url = std::make_shared<CommandUrl>("http://api.nowhere.test/missing", server.Url("/missing"));
    Outcome first;
    rt.Step(1.0 / 60.0);
    commands->send(Make(url, first));
    ASSERT_TRUE(StepUntil([&] { return first.failed == 1; }));
    EXPECT_TRUE(log.Contains("unresolved host error:http://api.nowhere.test/missing"));
    EXPECT_EQ(first.code, 404);
    // The failed attempt at the domain never reaches the server. The full three attempts on the IP
    // address still follow, as many as a command without a domain gets.
    EXPECT_EQ(Hits().size(), 3u) << "the switch costs no retry";
    // The switch is kept in the shared CommandUrl, not in the command, which is why the later
    // command given the same object starts on the IP address.
    EXPECT_FALSE(url->isUsingDomainUrl());

    // A later command on the same endpoint starts on the IP address.
    Outcome later;
    commands->send(Make(url, later));
    ASSERT_TRUE(StepUntil([&] { return later.failed == 1; }));
    // Three more requests and no second log line: the later command did not try the domain again.
    EXPECT_EQ(Hits().size(), 6u);
    EXPECT_EQ(log.Count("unresolved host error:"), 1u);

    // Code 6 without an IP address: no switch, every attempt is a retry.
    Outcome noIp;
    commands->send(Make(std::make_shared<CommandUrl>("http://api.nowhere.test/x", ""), noIp));
    ASSERT_TRUE(StepUntil([&] { return noIp.failed == 1; }));
    // No HTTP answer ever came, so the callback gets the resolution code in place of a status such
    // as 404.
    EXPECT_EQ(noIp.code, CommandConst::NAME_RESOLUTION_FAILURE);
    EXPECT_EQ(noIp.text, "Cannot resolve destination host");
    EXPECT_EQ(log.Count("unresolved host error:"), 1u);
}

TEST_F(CommandFixture, FormAndJsonBodies) {
    auto form = std::make_shared<Command>();
    Outcome f, j;
    form->init([&f](const std::string&) { ++f.ok; }, nullptr, Ip("/ok"), this);
    form->addParam("a", "1");
    form->addParam("b", "2");
    // A repeated key throws and leaves the first value in place, so the body below still has a=1.
    EXPECT_THROW(form->addParam("a", "3"), Engine::ArgumentError);
    // JSON is the default: the second command does not set this and is sent as application/json.
    form->setIsPostJson(false);
    auto json = std::make_shared<Command>();
    json->init([&j](const std::string&) { ++j.ok; }, nullptr, Ip("/ok"), this);
    // The quote in the value has to be escaped in the JSON text, so v" arrives as v\" inside its
    // quotes.
    json->addParam("k", "v\"");
    rt.Step(1.0 / 60.0);
    commands->send(form);
    commands->send(json);
    ASSERT_TRUE(StepUntil([&] { return f.ok + j.ok == 2; }));
    auto hits = Hits();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].body, "a=1&b=2");
    EXPECT_EQ(hits[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(hits[1].body, "{\n  \"k\": \"v\\\"\"\n}");
    EXPECT_EQ(hits[1].contentType, "application/json");
}

TEST_F(CommandFixture, DestroyedManagerDropsItsCommands) {
    Outcome a, b;
    // With the first frame past, the first send starts its command at once and the second stays
    // queued, so both states are covered when the manager goes.
    rt.Step(1.0 / 60.0);
    commands->send(Make(Ip("/held"), a));
    commands->send(Make(Ip("/held"), b));
    Engine::Destroy(commands);
    // The server holds its answer, so the first command is still in flight when the manager goes at
    // the end of the frame that started it.
    ASSERT_TRUE(StepUntil([&] { return !Hits().empty(); }));
    release_ = true;
    // These frames give the late answer time to come in. Neither callback of either command may
    // run, and the queued command must not reach the server.
    rt.StepFrames(20);
    EXPECT_EQ(a.ok + a.failed + b.ok + b.failed, 0);
    EXPECT_EQ(Hits().size(), 1u);
}

// Error reports on a phone profile, through the queue, to the local report endpoint.
class ReportFixture : public CommandFixture {
protected:
    // The base set-up comes first because the addresses below need the started server. The
    // reporter is not added here, so a test can still change the platform or the addresses before
    // it exists.
    void SetUp() override {
        CommandFixture::SetUp();
        auto& s = ReportErrorManager::sources();
        // The sources capture the fixture, so the base TearDown must reset them while it is still
        // alive. The clock is a plain member that tests move forward by hand.
        s.nowSeconds = [this] { return now_; };
        s.packageName = [] { return std::string("com.game & co"); };
        s.versionCode = [] { return std::string("v=7"); };
        s.hotfixPath = [this] { return dir.str() + "/data/"; };
        AppConst::SEVER_URL_IP = server.Url("/");  // the default report address is derived from it
        rt.app().deviceModel = "Pixel 9";
        rt.app().operatingSystem = "Android 15/API-35";
    }
    void TearDown() override {
        // The addresses are static and would carry over into later tests, so the saved ones are
        // put back.
        AppConst::SEVER_URL_IP = ip_;
        AppConst::SERVER_URL_DOMAIN = domain_;
        CommandFixture::TearDown();
    }
    void AddReporter() {
        facade.AddManager<ReportErrorManager>("ReportErrorManager");
        reporter = facade.GetManager<ReportErrorManager>("ReportErrorManager");
    }
    size_t Reports() {
        size_t n = 0;
        // The comparison adds 1 for each request to the report script, whatever folder it was sent
        // to.
        for (auto& h : Hits()) n += h.path.find("saverror2.php") != std::string::npos;
        return n;
    }
    int64_t now_ = 1700000000;
    ReportErrorManager* reporter = nullptr;
    // Member initializers run when the fixture is constructed, before SetUp changes the address,
    // so these hold the original values.
    const std::string ip_ = AppConst::SEVER_URL_IP, domain_ = AppConst::SERVER_URL_DOMAIN;
};

TEST_F(ReportFixture, ErrorsReachTheServerOncePerGapWithEveryFieldEscaped) {
    AddReporter();
    Engine::LogCapture log;
    Engine::Log::Write(Engine::LogLevel::Error, "a b&c", "x");
    ASSERT_TRUE(StepUntil([&] { return Reports() == 1; }));
    auto hit = Hits().back();
    // The error field joins message and stack trace with a newline, so "a b&c" and "x" become
    // a+b%26c%0ax. Without the escaping, the & in the game name or the message would start a new
    // field.
    EXPECT_EQ(hit.body,
              "game=com.game+%26+co&version=1&server=-1&userid=-1&apk_version=v%3d7&device_model=Pixel+9"
              "&os_version=Android+15%2fAPI-35&error=a+b%26c%0ax");
    EXPECT_EQ(hit.contentType, "application/x-www-form-urlencoded");

    // Ten seconds after the first report is still within the gap, so the error is only noted in
    // the log and not kept for later: the next report carries "third".
    now_ += 10;
    Engine::Log::Write(Engine::LogLevel::Exception, "second", "y");
    EXPECT_TRUE(log.Contains("Cannot report error now: second \n stackTrace = y"));
    Engine::Log::Warning("only a warning");
    Engine::Log::Write(Engine::LogLevel::Assert, "an assert", "");
    // Enough frames for a wrongly queued report to reach the server before the count is checked.
    rt.StepFrames(30);
    EXPECT_EQ(Reports(), 1u);

    // Now 60 seconds have passed since the first report, and errors are sent again.
    now_ += 50;
    Engine::Log::Write(Engine::LogLevel::Exception, "third", "z");
    ASSERT_TRUE(StepUntil([&] { return Reports() == 2; }));
    EXPECT_NE(Hits().back().body.find("error=third%0az"), std::string::npos);
    // The server records the request before the client has its answer, so the success line may
    // need further frames.
    ASSERT_TRUE(StepUntil([&] { return log.Contains("Report error to server succeed"); }));
}

TEST_F(ReportFixture, NothingIsSentOffPhones) {
    // Set before the reporter is added, so it sees the platform from its start.
    rt.app().platform = Engine::Platform::Linux;
    AddReporter();
    Engine::Log::Error("on linux");
    // A direct call is held back as well, not only errors that come in through the log.
    reporter->ReportError("by script", "");
    rt.StepFrames(30);
    ASSERT_TRUE(StepUntil([&] { return !commands->isSending(); }));
    EXPECT_EQ(Reports(), 0u);
}

TEST_F(ReportFixture, DefaultEndpointMovesWithTheServerAddresses) {
    // The address by IP now leads nowhere; the domain address set at run time reaches the server.
    TestSupport::RefusedPort refused;
    AppConst::SEVER_URL_IP = "http://127.0.0.1:" + std::to_string(refused.port()) + "/";
    AppConst::SERVER_URL_DOMAIN = server.Url("/moved/saverror2.php");
    AddReporter();
    // The default path is appended to the current IP address, so the reporter has to be added
    // after the address is changed.
    EXPECT_EQ(reporter->reportUrl()->IpUrl(), AppConst::SEVER_URL_IP + "updaty2/zs/saverror2.php");
    Engine::Log::Error("moved");
    // The IP address refuses connections, so this report can only have arrived through the domain
    // address.
    ASSERT_TRUE(StepUntil([&] { return Reports() == 1; }));
    EXPECT_EQ(Hits().back().path, "/moved/saverror2.php");
}

TEST_F(ReportFixture, ShelltoolUrlConfigPointsTheReporterAtItsAddress) {
    TestSupport::RefusedPort refused;
    // The default address leads nowhere, so a report that arrives proves that the file was read.
    AppConst::SEVER_URL_IP = "http://127.0.0.1:" + std::to_string(refused.port()) + "/";
    // This is the place under the hotfix folder set in SetUp where the reporter looks for its
    // configuration.
    const std::string file = (dir / "data/nw_config/UrlConfig").string();
    auto run = TestSupport::RunProgram(TestSupport::BinPath("shelltool"),
                                       {"urlconfig", server.Url("/from/config/saverror2.php"), file});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(TestSupport::ReadFile(file).find("saverror2"), std::string::npos) << "the file is enciphered";
    AddReporter();
    // The tool was given no domain argument, so the endpoint has only the IP address.
    EXPECT_EQ(reporter->reportUrl()->DomainUrl(), "");
    Engine::Log::Error("configured");
    ASSERT_TRUE(StepUntil([&] { return Reports() == 1; }));
    EXPECT_EQ(Hits().back().path, "/from/config/saverror2.php");

    // With a domain address, that one is tried first.
    run = TestSupport::RunProgram(TestSupport::BinPath("shelltool"),
                                  {"urlconfig", "http://10.0.0.1/s.php", file, "http://reports.example/s.php"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The reporter already exists, so the rewritten file takes effect only through this call.
    reporter->ReadConfigData();
    EXPECT_EQ(reporter->reportUrl()->DomainUrl(), "http://reports.example/s.php");
    EXPECT_EQ(reporter->reportUrl()->IpUrl(), "http://10.0.0.1/s.php");
    // Wrong use fails and leaves the file as it was.
    for (auto args : std::vector<std::vector<std::string>>{{"urlconfig", "http://x/"}, {"urlconfig", "", file}}) {
        EXPECT_EQ(TestSupport::RunProgram(TestSupport::BinPath("shelltool"), args).exitCode, 1) << args.size();
    }
    // Reading again shows that the file on disk still holds the earlier address, not merely that
    // the reporter remembers it.
    reporter->ReadConfigData();
    EXPECT_EQ(reporter->reportUrl()->IpUrl(), "http://10.0.0.1/s.php");
}

TEST_F(ReportFixture, EndpointComesFromTheNetworkConfigurationFile) {
    // The cipher is not the concern here: the file is taken as already decrypted.
    ReportErrorManager::sources().decryptFile = [](const std::string& path,
                                                   const std::string&) -> std::optional<std::string> {
        return TestSupport::ReadFile(path);
    };
    const auto file = dir / "data/nw_config/UrlConfig";
    // A file without the IP entry, with broken JSON or with no content falls back to the default
    // address, here /updaty2/zs/saverror2.php on the local server.
    struct Case {
        std::string content;
        std::string ip;  // expected IP URL
    } cases[] = {
        {R"({"ReportErrorUrlDomain":"http://r.example/saverror2.php","ReportErrorUrlIP":"http://10.0.0.1/s.php"})",
         "http://10.0.0.1/s.php"},
        {R"({"ReportErrorUrlDomain":"http://r.example/saverror2.php"})", server.Url("/updaty2/zs/saverror2.php")},
        {"not json", server.Url("/updaty2/zs/saverror2.php")},
        {"", server.Url("/updaty2/zs/saverror2.php")},
    };
    AddReporter();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        TestSupport::WriteFile(file, c.content);
        // One reporter reads all the cases in turn, so the address from the first must not linger
        // when a later file lacks it.
        reporter->ReadConfigData();
        ASSERT_TRUE(reporter->reportUrl());
        EXPECT_EQ(reporter->reportUrl()->IpUrl(), c.ip);
    }
}

}  // namespace
