// The scripts' entry to the worker-thread request events: each call returns a job at once, the
// script waits on it in a coroutine while frames run, and the result JSON reaches the script
// function on the main thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app/AppFacade.h"
#include "app/Loom.h"
#include "app/ThreadManager.h"
#include "engine/core/MainThread.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/util/Md5.h"
#include "support/HttpServer.h"
#include "support/PollUntil.h"
#include "support/ScriptWaitHost.h"
#include "support/TempDir.h"
#include "update/ZipFixture.h"

using namespace HostFramework;
namespace fs = std::filesystem;
using TestSupport::ReadFile;

namespace {

// Lets a script ask whether the thread running its callback is the main one. It is registered
// during static initialisation, so it exists before a fixture creates its script state.
Lua::Registration probe([] { Lua::StaticClass("Test.Main").Static("Is", [] { return Engine::IsMainThread(); }); });

// Serves a freshly built zip over HTTP and sets up the script state, so that one script can
// download the archive, unpack it and post to the same server.
class ThreadEventScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestSupport::BuildZip(dir / "made.zip", {{"a/one.txt", "1"}, {"two.txt", "22"}});
        archive = ReadFile(dir / "made.zip");
        server.http().Get("/pack.zip", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(archive, "application/zip");
        });
        server.Start();
        AppFacade::Instance().AddManager<ThreadManager>("ThreadManager");
        Loom::Initialize(go);
        lua = std::make_unique<TestSupport::ScriptState>(go);
    }
    void TearDown() override {
        lua.reset();
        AppFacade::Instance().RemoveAllManger();
        server.Stop();
    }
    bool RunScript(const std::string& code) {
        // Clearing done first keeps a value from an earlier run from ending the wait at once. The
        // poll steps frames between checks, because the script's coroutine resumes with them.
        lua->Eval("done = nil\n" + code);
        return TestSupport::PollUntil([&] { return lua->Eval("return done").AsBool(); },
                                      [&] { rt.StepFrames(1, 0.02); });
    }

    TestSupport::TempDir dir;
    TestSupport::HttpServer server;
    std::string archive;
    Engine::Runtime rt;
    // Declared after rt: members are initialised in declaration order, so the runtime exists when
    // the object is created.
    Engine::SceneObject* go = Engine::SceneObject::Create("GameManager");
    std::unique_ptr<TestSupport::ScriptState> lua;
};

TEST_F(ThreadEventScriptTest, ScriptsDownloadAndUnpackOnJobsAndGetTheResultJsonOnTheMainThread) {
    lua->Set("url", server.Url("/pack.zip"));
    lua->Set("zip", (dir / "dl/pack.zip").string());
    lua->Set("out", (dir / "out").string());
    lua->Set("md5", Engine::Md5::Of(archive, Engine::Md5::Case::Lower));
    ASSERT_TRUE(RunScript(R"(
        local E = HostFramework.ThreadEvents
        local onMain = true
        Wait.Start(function()
            local job = E.Download(url, zip, 0, md5, function(json) downloaded = json; onMain = onMain and Test.Main.Is() end,
                                   function(p) lastProgress = p; onMain = onMain and Test.Main.Is() end)
            Wait.Handle(job)
            while downloaded == nil do Wait.Frames(1) end
            job = E.ExtraZip(zip, out, function(json) unpacked = json; onMain = onMain and Test.Main.Is() end)
            Wait.Handle(job)
            while unpacked == nil do Wait.Frames(1) end
            job = E.Post(url, "x", "text/plain", function(json) posted = json end)
            Wait.Handle(job)
            while posted == nil do Wait.Frames(1) end
            allOnMain = onMain
            done = true
        end))"));
    auto fields = [&](const char* name) {
        const auto j = nlohmann::json::parse(lua->Eval(std::string("return ") + name).AsText());
        return std::to_string(j.at("errorCode").get<int>()) + "|" + j.at("response").get<std::string>() + "|" +
               j.at("errorMessage").get<std::string>();
    };
    EXPECT_EQ(fields("downloaded"), "0|succ|");
    EXPECT_EQ(lua->Eval("return tostring(lastProgress)").AsText(), "1");
    EXPECT_EQ(fields("unpacked"), "0||");
    EXPECT_TRUE(lua->Eval("return allOnMain").AsBool());
    EXPECT_EQ(ReadFile(dir / "dl/pack.zip"), archive);
    EXPECT_EQ(ReadFile(dir / "out/a/one.txt"), "1");
    EXPECT_EQ(ReadFile(dir / "out/two.txt"), "22");
    // The server has no POST route: an answer with an error status, which is a web failure.
    EXPECT_EQ(fields("posted").substr(0, 6), "1003||");
}

}  // namespace
