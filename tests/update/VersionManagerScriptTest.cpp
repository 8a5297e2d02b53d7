// The hot update as the scripts use it: real Lua coroutines wait on the check and the plan, read
// and write the shared state, unpack archives and compute digests, against a local update server.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "app/AppConst.h"
#include "app/AppFacade.h"
#include "app/Loom.h"
#include "app/ScriptValue.h"
#include "app/ThreadManager.h"
#include "engine/core/MainThread.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/web/WebRequest.h"
#include "support/PollUntil.h"
#include "support/ScriptWaitHost.h"
#include "support/TempDir.h"
#include "support/UpdateServer.h"
#include "update/MD5Helper.h"
#include "update/UpdateServices.h"
#include "update/VersionInfo.h"
#include "update/VersionManager.h"
#include "update/ZipFixture.h"

using namespace HostFramework;
using TestSupport::ReadFile;
namespace fs = std::filesystem;

namespace {

// Lets a script function tell which thread runs it.
Lua::Registration probe([] { Lua::StaticClass("Test.Thread").Static("IsMain", [] { return Engine::IsMainThread(); }); });

// Digests in a reply have to be lower case, while ComputeMD5 returns upper case. The cast to
// unsigned char is needed because tolower is undefined for negative char values.
std::string LowerMD5(const std::string& bytes) {
    std::string m = MD5Helper::ComputeMD5(std::string_view(bytes));
    for (auto& c : m) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return m;
}

// Members are destroyed in reverse order, so the script state goes before the runtime whose
// objects it refers to, and the temporary folder goes last.
class VersionScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These fields are static and outlive a test, so each test has to put them back to a known
        // state before the manager is created.
        VersionInfo::localPatchVer = VersionInfo::onlinePatchVer = 0;
        VersionInfo::onlineVersionInfo.clear();
        VersionInfo::clientVersion = 1;
        VersionManager::pauseDownload = false;
        UpdateServices::busReady = [] { return true; };
        UpdateServices::dispatch = [](const std::string&, std::any) {};
        UpdateServices::track = [](const std::string&, bool) {};
        // Set before the component exists, because the download address in vm.urlConfig is
        // expected to start with this base.
        AppConst::SEVER_URL_IP = Base();

        rt.app().persistentDataPath = (tmp / "pd").string();
        rt.app().packagePath = (tmp / "pkg").string();
        fs::create_directories(tmp / "pd");
        go = Engine::SceneObject::Create("GameManager");
        vm = go->AddComponent<VersionManager>();
        lua = std::make_unique<TestSupport::ScriptState>(go);
        lua->Set("vm", vm);
        rt.StepFrames(1);
    }
    void TearDown() override {
        // The script state is dropped first, while the managers and scene objects it refers to
        // still exist. The service hooks are cleared last, so removing the managers can still call
        // them.
        lua.reset();
        AppFacade::Instance().RemoveAllManger();
        UpdateServices::busReady = nullptr;
        UpdateServices::dispatch = nullptr;
        UpdateServices::track = nullptr;
    }
    std::string Base() const { return server.Base(); }
    // Steps frames until the script sets the global `done`, bounded by a real deadline.
    bool RunScript(const std::string& code) {
        // An earlier run leaves done at true, so without this reset the next run would end before
        // its coroutine did. The result is false when the deadline passes first.
        lua->Eval("done = nil\n" + code);
        return TestSupport::PollUntil([&] { return lua->Eval("return done").AsBool(); }, [&] {
            // While a request is active the frame takes no clock time, so a slow machine cannot
            // trigger a time-out measured in game time. With nothing in transfer each frame adds
            // 0.1 seconds, which lets timed waits pass.
            rt.StepFrames(1, Engine::WebRequest::ActiveCount() > 0 ? 0.0 : 0.1);
            std::this_thread::yield();
        }, std::chrono::seconds(20));
    }
    std::string Reply(int resversion, int apk, const std::string& file) {
        // An empty name gives a reply without any archive. Otherwise the archive must already be
        // served, because the digest is taken from the server's copy.
        if (file.empty()) return server.Reply(apk, resversion);
        return server.Reply(apk, resversion, {{file, LowerMD5(server.Archive(file))}});
    }
    std::string Zip(const std::vector<TestSupport::ZipEntry>& entries) {
        // Each call builds over the same file, so callers get the bytes and not the path.
        const auto path = tmp / "made.zip";
        TestSupport::BuildZip(path, entries);
        return ReadFile(path);
    }

    TestSupport::TempDir tmp;
    TestSupport::UpdateServer server;
    Engine::Runtime rt;
    Engine::SceneObject* go = nullptr;
    VersionManager* vm = nullptr;
    std::unique_ptr<TestSupport::ScriptState> lua;
};

TEST_F(VersionScriptTest, ScriptCoroutinesWaitOnTheCheckAndThePlan) {
    server.Serve("1to2.zip", Zip({{"lua/main.lua", "v2"}}));
    // The client version is 1. Status 500 fails the check and gives nil, version 2 is newer than
    // the client and gives true, version 1 gives false. The last case must stay last, because the
    // plan started after the loop works from the reply which that check left behind.
    struct Case {
        int status, apk;
        const char* need;  // the check's result as the script sees it
    } cases[] = {{500, 1, "nil"}, {200, 2, "true"}, {200, 1, "false"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.need);
        server.SetVersionReply(Reply(2, c.apk, "1to2.zip"), c.status);
        // NeedUpdateClient hands back a handle at once, and Current is read after Wait.Handle has
        // let the check end. tostring keeps nil and false apart, which a plain truth test in the
        // script could not do.
        ASSERT_TRUE(RunScript(R"(
            Wait.Start(function()
                local h = vm:NeedUpdateClient()
                Wait.Handle(h)
                need = tostring(h.Current)
                done = true
            end))"));
        EXPECT_EQ(lua->Eval("return need").AsText(), c.need);
    }
    ASSERT_TRUE(RunScript(R"(
        Wait.Start(function()
            local h = vm:StartUpdateVersion()
            Wait.Handle(h)
            applied = h.Current
            done = true
        end))"));
    EXPECT_TRUE(lua->Eval("return applied").AsBool());
    EXPECT_EQ(ReadFile(tmp / "pd/data/lua/main.lua"), "v2");
    // The doubled "data" is right: the first is the root for unpacked files, the second belongs to
    // the version file's own path below that root.
    EXPECT_EQ(ReadFile(tmp / "pd/data/data/res/version.txt"), "2");
    EXPECT_EQ(lua->Eval("return HostFramework.VersionInfo.localPatchVer").AsNumber(), 2);

    // A plan whose archive fails gives false, not nil.
    auto reply = nlohmann::json::parse(Reply(3, 1, ""));
    // The entry is well formed, with a digest of full length and a plausible size, so the reply
    // passes the parser. The failure comes from the download, as no such archive is served.
    reply["resources"].push_back({{"file", "missing.zip"}, {"md5", std::string(32, '0')}, {"size", "100"}});
    VersionInfo::onlineVersionInfo = reply.dump();
    // With the retry count already at its maximum the first failure ends the plan, and no retry
    // interval has to pass.
    vm->downloadRetryTime = VersionManager::maxDownloadRetryTime;
    ASSERT_TRUE(RunScript(R"(
        Wait.Start(function()
            local h = vm:UpdateVersion()
            Wait.Handle(h)
            applied = h.Current
            done = true
        end))"));
    EXPECT_EQ(lua->Eval("return tostring(applied)").AsText(), "false");
}

// The error reporter's "version" as the scripts read it: the installed patch while the version
// manager is registered, 1 without it.
TEST_F(VersionScriptTest, ScriptsReadTheAppVersion) {
    VersionInfo::localPatchVer = 7;
    const char* read = "return HostFramework.HostLuaShared.GetAppVersion()";
    EXPECT_EQ(lua->Eval(read).AsNumber(), 1);
    AppFacade::Instance().AddManager<VersionManager>("VersionManager");
    EXPECT_EQ(lua->Eval(read).AsNumber(), 7);
    VersionInfo::localPatchVer = 0;
    EXPECT_EQ(lua->Eval(read).AsNumber(), 0);
}

TEST_F(VersionScriptTest, ScriptsReadAndWriteTheSharedState) {
    EXPECT_EQ(lua->Eval("return vm.urlConfig.downLoadServerUrl").AsText(), Base() + "updaty2/zs/");
    // A table with text keys becomes a JSON object and a table with keys 1 to 3 becomes an array,
    // at any depth used here.
    lua->Eval(R"(vm.urlConfig = { downLoadServerUrl = "http://other/", list = { 1, "two", true }, nested = { k = 2.5 } })");
    EXPECT_EQ(vm->urlConfig, nlohmann::json::parse(
                                 R"({"downLoadServerUrl": "http://other/", "list": [1, "two", true], "nested": {"k": 2.5}})"));
    // A list at the top level is refused, since the configuration has to be an object. The error
    // is raised in the script, so pcall returns false.
    EXPECT_FALSE(lua->Eval("return (pcall(function() vm.urlConfig = { 1, 2 } end))").AsBool());
    // A table that contains itself has no JSON form. The conversion has to notice the cycle and
    // raise, where a plain recursive walk would never end.
    EXPECT_FALSE(lua->Eval("local t = {} t.self = t return (pcall(function() vm.urlConfig = t end))").AsBool());

    // The version fields and pauseDownload are reached through the class, the retry fields through
    // the instance. table.concat takes only text and numbers, hence tostring around the truth
    // values.
    lua->Eval(R"(
        local VI, VM = HostFramework.VersionInfo, HostFramework.VersionManager
        VI.clientVersion = 7
        VI.urlConfigStr = "cfg"
        VM.pauseDownload = true
        vm.downloadRetryTime = 4
        vm.downloadRetryInterval = 9
        local info = VI()
        facts = table.concat({ VM.maxDownloadRetryTime, VM.VERSION_FILE, VM.VERSION_INFO_FILE, tostring(vm.isUpdateVersion),
            vm:GetPatchFile(3, 5), vm:GetFullFile("5"), vm:GetDecivePath(), vm:GetVersionTextPath(),
            tostring(info ~= nil) }, " "))");
    EXPECT_EQ(VersionInfo::clientVersion, 7);
    EXPECT_EQ(VersionInfo::urlConfigStr, "cfg");
    EXPECT_TRUE(VersionManager::pauseDownload);
    EXPECT_EQ(vm->downloadRetryTime, 4);
    EXPECT_EQ(vm->downloadRetryInterval, 9);
    EXPECT_EQ(lua->Eval("return facts").AsText(),
              "5 version.txt versioninfo.txt true 3to5.zip full5.zip Android/ data/res/version.txt true");
    VersionManager::pauseDownload = false;

    // An update message as the bus hands it on.
    VersionManager::MessageStruct m(VersionManager::Message::ZipError, {std::string("a.zip"), 0.5f, int64_t{1} << 40});
    // The value 1 << 40 is 1099511627776, which a 32-bit conversion would cut to 0. The fraction
    // 0.5 is exact in a float, so its text has no rounding digits.
    lua->Set("m", ScriptValue::ToScript(lua->state->L(), std::any(m)));
    EXPECT_EQ(lua->Eval("return m.e == HostFramework.VersionManager.Message.ZipError and #m.param == 3 "
                        "and m.param[1] .. ' ' .. m.param[2] .. ' ' .. m.param[3]")
                  .AsText(),
              "a.zip 0.5 1099511627776");
}

TEST_F(VersionScriptTest, ScriptsUnpackOnJobsWithProgressOnTheMainThread) {
    AppFacade::Instance().AddManager<ThreadManager>("ThreadManager");
    Loom::Initialize(go);
    lua->Set("good", Zip({{"a/one.txt", "1"}, {"two.txt", "22"}}));
    // The second entry climbs out of the target folder: from "out" it would land beside it as
    // escape.txt.
    lua->Set("bad", Zip({{"ok.txt", "x"}, {"../escape.txt", "y"}}));
    lua->Set("root", (tmp / "out").string());
    // The callback notes each progress value and adds "!" when it runs off the main thread. Two
    // entries give 1/2 and 2/2, hence "0.5 1" without marks. The second job has no callback, and
    // its failure arrives in job.error instead of being raised. The two extra frames give a late
    // callback time to show up in steps.
    ASSERT_TRUE(RunScript(R"(
        local U = HostFramework.LuaUnzipHelper
        steps = {}
        Wait.Start(function()
            local job = U.StartUnzipJob(good, root, function(p) steps[#steps + 1] = p .. (Test.Thread.IsMain() and "" or "!") end)
            Wait.Handle(job)
            goodError = tostring(job.error)
            job = U.StartUnzipJob(bad, root)
            Wait.Handle(job)
            badError = job.error
            Wait.Frames(2)
            done = true
        end))"));
    EXPECT_EQ(lua->Eval("return goodError").AsText(), "nil");
    EXPECT_EQ(lua->Eval("return table.concat(steps, ' ')").AsText(), "0.5 1");
    EXPECT_EQ(ReadFile(tmp / "out/a/one.txt"), "1");
    EXPECT_EQ(ReadFile(tmp / "out/two.txt"), "22");
    EXPECT_FALSE(lua->Eval("return badError").AsText().empty());
    EXPECT_FALSE(fs::exists(tmp / "escape.txt"));

    // The synchronous form raises in the calling script.
    auto v = lua->state->DoString("return pcall(HostFramework.LuaUnzipHelper.StartUnzipJobSync, bad, root)", "=test");
    // A failing pcall returns exactly two values, false and the error.
    ASSERT_EQ(v.size(), 2u);
    EXPECT_FALSE(v[0].AsBool());
    EXPECT_FALSE(fs::exists(tmp / "escape.txt"));
    EXPECT_EQ(lua->Eval("return HostFramework.MD5Helper.ComputeMD5('abc')").AsText(), "900150983CD24FB0D6963F7D28E17F72");
    // The doubled backslash leaves the escape for Lua to read, which makes a three-byte text with
    // a zero in the middle. The explicit length 3 does the same on the C++ side, where the
    // constructor without a length would stop after "a".
    EXPECT_EQ(lua->Eval("return HostFramework.MD5Helper.ComputeMD5('a\\0b')").AsText(),
              MD5Helper::ComputeMD5(std::string_view("a\0b", 3)));
}

}  // namespace
