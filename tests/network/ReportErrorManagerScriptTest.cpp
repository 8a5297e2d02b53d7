// A script's error report on a phone profile goes through the command queue to the local report
// endpoint, every form value escaped.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "NetworkHttpFixture.h"
#include "app/AppConst.h"
#include "app/AppFacade.h"
#include "network/CommandManager.h"
#include "network/NetworkManager.h"
#include "network/ReportErrorManager.h"
#include "support/ScriptWaitHost.h"

using namespace HostFramework;

namespace {

class ReportScriptTest : public NetTest::HttpFixture {
protected:
    void SetUp() override {
        server.http().Post(R"(/(?:.*/)?saverror2\.php)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            bodies_.push_back(req.body);
            res.set_content("ok", "text/plain");
        });
        server.Start();
        auto& s = ReportErrorManager::sources();
        // The clock stands still, so the two reports of the test are 0 seconds apart and the
        // second falls inside the gap however slow the run is.
        s.nowSeconds = [] { return int64_t{1700000000}; };
        s.hotfixPath = [this] { return dir.str() + "/data/"; };
        AppConst::SEVER_URL_IP = server.Url("/");
        facade.AddManager<CommandManager>("CommandManager");
        facade.AddManager<NetworkManager>("Network");
        facade.AddManager<ReportErrorManager>("ReportErrorManager");
        lua = std::make_unique<TestSupport::ScriptState>(go);
        lua->Set("reporter", facade.GetManager<ReportErrorManager>("ReportErrorManager"));
        lua->Set("again", facade.GetManager<ReportErrorManager>("ReportErrorManager"));
    }
    // The script state goes first because its globals refer to a manager that RemoveAllManger
    // takes away. The report sources and the server address are static, so both are put back for
    // later tests.
    void TearDown() override {
        lua.reset();
        facade.RemoveAllManger();
        ReportErrorManager::ResetSources();
        AppConst::SEVER_URL_IP = ip_;
    }
    std::vector<std::string> Bodies() {
        std::lock_guard lock(mutex_);
        return bodies_;
    }

    // Read when the fixture is constructed, before SetUp puts the local server's address in its
    // place.
    const std::string ip_ = AppConst::SEVER_URL_IP;
    AppFacade& facade = AppFacade::Instance();
    std::unique_ptr<TestSupport::ScriptState> lua;
    std::mutex mutex_;
    std::vector<std::string> bodies_;
};

TEST_F(ReportScriptTest, ScriptReportReachesTheServerOnce) {
    EXPECT_TRUE(lua->Eval("return reporter == again").AsBool());
    EXPECT_NE(lua->Eval("return tostring(reporter)").AsText().find("HostFramework.ReportErrorManager"), std::string::npos);
    // The two arguments are joined by a line feed and escaped: the space becomes +, the & becomes
    // %26 and the line feed %0a, which gives a+b%26c%0ax.
    lua->Eval(R"(reporter:ReportError("a b&c", "x"); reporter:ReportError("too soon", ""))");
    ASSERT_TRUE(StepUntil([&] { return !Bodies().empty(); }));
    // Gives a second report 20 more frames to arrive before the count is checked.
    rt.StepFrames(20);
    ASSERT_EQ(Bodies().size(), 1u) << "the second report fell inside the report gap";
    const std::string body = Bodies()[0];
    EXPECT_EQ(body.substr(body.size() - std::string("&error=a+b%26c%0ax").size()), "&error=a+b%26c%0ax");
    // Leaving out the stack trace raises a script error, which pcall turns into false.
    EXPECT_FALSE(lua->Eval("return (pcall(reporter.ReportError, reporter, 'no stack trace'))").AsBool());
}

}  // namespace
