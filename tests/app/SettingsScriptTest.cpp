// Settings, utilities, the facade and the manager getters as the scripts see them.
#include <gtest/gtest.h>

#include "app/AppConst.h"
#include "app/AppFacade.h"
#include "app/CommandUrl.h"
#include "app/EventManager.h"
#include "app/HostLuaShared.h"
#include "engine/core/Log.h"
#include "support/ScriptHost.h"
#include "support/TempDir.h"

using namespace HostFramework;

namespace {

class SettingsScriptTest : public ::testing::Test {
protected:
    // The runtime is declared first because host keeps working on it: it is built before host and
    // destroyed after it.
    Engine::Runtime rt;
    TestSupport::ScriptHost host{rt};
    TestSupport::TempDir dir;
};

TEST_F(SettingsScriptTest, ScriptsReadTheirOwnModeValuesAndShareRunTimeValuesWithTheHost) {
    // AppConst.UpdateMode is 0 for scripts while HostLuaShared.UpdateMode is true: the two share a
    // name but are separate values, and a script has to pick the right table.
    const std::pair<const char*, double> numbers[] = {
        {"AppConst.TrunkDevMode", 1}, {"AppConst.TestServerMode", 1}, {"AppConst.UpdateMode", 0},
        {"AppConst.DebugUpdateServerMode", 0}, {"AppConst.DownloadInApp", 1}, {"AppConst.GameFrameRate", 60},
        {"HostLuaShared.ReportGap", 60}, {"HostLuaShared.UserId", -1},
    };
    for (auto& [expr, want] : numbers)
        EXPECT_EQ(host.Eval(std::string("return HostFramework.") + expr).AsNumber(), want) << expr;
    EXPECT_TRUE(host.Eval("return HostFramework.HostLuaShared.UpdateMode == true").AsBool()) << "the host's own mode";
    EXPECT_EQ(host.Eval("return HostFramework.AppConst.ExtName").AsText(), AppConst::ExtName);

    // Written by a script and read back in C++, which shows that both sides use one variable and
    // not copies.
    host.Eval("HostFramework.HostLuaShared.UserId = 1234; HostFramework.AppConst.isInReview = true");
    EXPECT_EQ(HostLuaShared::UserId, 1234);
    EXPECT_TRUE(HostLuaShared::LuaCheckInReview());
    EXPECT_TRUE(host.Eval("return HostFramework.HostLuaShared.LuaCheckInReview").AsBool());
    // These are static values that outlive the test, so they are put back for the tests that
    // follow.
    HostLuaShared::UserId = -1;
    AppConst::isInReview = false;

    host.Eval("HostFramework.HostLuaShared.SecondCheckVersionUrl = HostFramework.CommandUrl('', 'http://10.0.0.1/')");
    EXPECT_EQ(host.Eval("return HostFramework.HostLuaShared.GetSecondCheckVersionUrl():getUrlString()").AsText(),
              "http://10.0.0.1/");
    ASSERT_TRUE(HostLuaShared::SecondCheckVersionUrl);
    // Assigning nil in Lua empties the C++ pointer as well.
    host.Eval("HostFramework.HostLuaShared.SecondCheckVersionUrl = nil");
    EXPECT_FALSE(HostLuaShared::SecondCheckVersionUrl);
}

TEST_F(SettingsScriptTest, ReportErrorUrlFollowsTheServerAddressesTheScriptsSet) {
    // Copies of the static addresses, needed to restore them further down.
    const std::string ip = AppConst::SEVER_URL_IP, domain = AppConst::SERVER_URL_DOMAIN;
    auto first = AppConst::ReportErrorUrl();
    EXPECT_EQ(first->DomainUrl(), domain);
    // The domain address is used whole, while the IP address is only a base to which the path is
    // joined without a separator, so it has to end in a slash.
    EXPECT_EQ(first->IpUrl(), ip + "updaty2/zs/saverror2.php");

    host.Eval("HostFramework.AppConst.SEVER_URL_IP = 'http://10.1.2.3:81/'; "
              "HostFramework.AppConst.SERVER_URL_DOMAIN = 'http://reports.example/saverror2.php'");
    // Marks only the first pair. If ReportErrorUrl handed out a shared object, the mark would show
    // up on second.
    first->setUnresolvedHostNameError();
    auto second = AppConst::ReportErrorUrl();
    // Restoring before the checks is possible because second already holds its own text.
    AppConst::SEVER_URL_IP = ip;
    AppConst::SERVER_URL_DOMAIN = domain;
    EXPECT_EQ(second->DomainUrl(), "http://reports.example/saverror2.php");
    EXPECT_EQ(second->IpUrl(), "http://10.1.2.3:81/updaty2/zs/saverror2.php");
    EXPECT_NE(first, second);
    EXPECT_FALSE(second->hasUnresolvedHostNameError()) << "every read is a new pair";
    EXPECT_EQ(second->getUrlString(), "http://reports.example/saverror2.php");
}

TEST_F(SettingsScriptTest, RandomReachesBothFormsFromScripts) {
    // min, max, expected float form; 200 draws each: the range holds, and the form shows in the values.
    const struct {
        // The integer form leaves out the upper bound, so "3, 6" gives 3 to 5, and equal bounds
        // give that number. The row "-1, 0" expects fractions, so whole bounds alone do not select
        // the integer form.
        const char* bounds;
        double lo, hi;
        bool floats;
    } cases[] = {
        {"0.0, 1.0", 0, 1, true}, {"-1, 0", -1, 0, true},  {"0.25, 0.75", 0.25, 0.75, true},
        {"3, 6", 3, 5, false},    {"0, 2", 0, 1, false},   {"7, 7", 7, 7, false},
    };
    for (const auto& c : cases) {
        // lo and hi start at the opposite infinities so that the first draw sets both, and frac
        // turns true as soon as one draw has a fraction.
        const auto r = host.state->DoString(std::string("local lo, hi, frac = math.huge, -math.huge, false\n"
                                                        "for i = 1, 200 do\n"
                                                        "  local v = HostFramework.Util.Random(") +
                                            c.bounds +
                                            ")\n"
                                            "  lo, hi = math.min(lo, v), math.max(hi, v)\n"
                                            "  frac = frac or v ~= math.floor(v)\n"
                                            "end\n"
                                            "return lo, hi, frac");
        SCOPED_TRACE(c.bounds);
        EXPECT_GE(r[0].AsNumber(), c.lo);
        EXPECT_LE(r[1].AsNumber(), c.hi);
        EXPECT_EQ(r[2].AsBool(), c.floats);
        if (!c.floats) {
            // With three evenly drawn values, the chance that 200 draws miss a given one is
            // (2/3)^200, which is practically zero. The float form has no such check, since draws
            // need not hit its ends.
            EXPECT_EQ(r[0].AsNumber(), c.lo) << "every integer of the range comes up in 200 draws";
            EXPECT_EQ(r[1].AsNumber(), c.hi);
        }
    }
}

TEST_F(SettingsScriptTest, UtilConversionsDigestsAndTreeHelpers) {
    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4, and 0.125 gives 0.12 at two
    // decimals. The Long case is 2^53 + 1, too large for a Lua number to hold exactly, and prints
    // with 14 digits. Uid returns what follows the last underscore, or the whole text without one.
    // A zero byte counts towards the length of a string.
    const std::pair<const char*, const char*> cases[] = {
        {"Util.Int(2.5)", "2"},          {"Util.Int(3.5)", "4"},       {"Util.Int('17')", "17"},
        {"Util.Int(nil)", "0"},          {"string.format('%.7g', Util.Float(0.125))", "0.12"}, {"Util.Long('9007199254740993')", "9.007199254741e+15"},
        {"Util.Uid('a_b_c')", "c"},      {"Util.Uid('abc')", "abc"},   {"Util.Uid('abc_')", ""},
        {"Util.md5('')", "d41d8cd98f00b204e9800998ecf8427e"},
        {"#Util.GetString('a\\0b')", "3"}, {"Util.DATA", "data"},
    };
    for (auto& [expr, want] : cases)
        EXPECT_EQ(host.Eval(std::string("local Util = HostFramework.Util; return tostring(") + expr + ")").AsText(), want) << expr;
    // pcall returns false first when the call raises an error, so a table is rejected and not
    // turned into 0 as nil is.
    EXPECT_FALSE(host.Eval("return pcall(HostFramework.Util.Int, {})").AsBool());

    TestSupport::WriteFile(dir / "f.txt", "abc");
    // Passed as a global instead of being pasted into the code, so characters in the path need no
    // escaping.
    host.state->SetGlobal("file", (dir / "f.txt").string());
    // The file digest is in capital hex digits, unlike the small ones from Util.md5, so the two
    // cannot be compared as text directly.
    EXPECT_EQ(host.Eval("return HostFramework.Util.md5file(file)").AsText(), "900150983CD24FB0D6963F7D28E17F72");
    // DoString instead of Eval, because the message is the second result of pcall.
    auto missing = host.state->DoString("return pcall(HostFramework.Util.md5file, file .. '.none')");
    EXPECT_NE(missing[1].AsText().find("md5file() fail, error:"), std::string::npos) << missing[1].AsText();
    Engine::LogCapture log;
    // Unlike md5file, this one logs the failure and returns an empty text; a script sees no error.
    EXPECT_EQ(host.Eval("return HostFramework.Util.md5bytes(nil)").AsText(), "");
    EXPECT_TRUE(log.Contains("GetMD5Hash() fail,error:"));

    // The tree is root with children a and c, and b below a: Child searches under the given
    // object, Peer among those beside it.
    auto* root = Engine::SceneObject::Create("root");
    auto* a = Engine::SceneObject::Create("a");
    a->SetParent(root);
    Engine::SceneObject::Create("b")->SetParent(a);
    Engine::SceneObject::Create("c")->SetParent(root);
    host.state->SetGlobal("a", a);
    EXPECT_EQ(host.Eval("return HostFramework.Util.Child(a, 'b').name").AsText(), "b");
    EXPECT_EQ(host.Eval("return HostFramework.Util.Peer(a, 'c').name").AsText(), "c");
    EXPECT_TRUE(host.Eval("return HostFramework.Util.Child(a, 'zz') == nil and HostFramework.Util.Child(nil, 'b') == nil").AsBool());
    host.Eval("HostFramework.Util.ClearChild(a)");
    // ClearChild needs a frame to take effect, so the count is read after the step.
    rt.StepFrames(1);
    EXPECT_EQ(a->childCount(), 0u);

    EXPECT_TRUE(host.Eval("return HostFramework.Util.IsMethodDefined('HostFramework.Util', 'md5')").AsBool());
    EXPECT_FALSE(host.Eval("return HostFramework.Util.IsMethodDefined('HostFramework.Util', 'nothing')").AsBool());
    // An unknown class name gives false, just like an unknown method, and raises no error.
    EXPECT_FALSE(host.Eval("return HostFramework.Util.IsMethodDefined('No.Such', 'md5')").AsBool());
}

TEST_F(SettingsScriptTest, FacadeAndGettersHandManagersToTheScripts) {
    // Added before the script runs, because the chunk compares the two ways to reach this manager
    // and reads its type name.
    AppFacade::Instance().AddManager<EventManager>("EventManager");
    // The match keeps the text of tostring up to the first colon, which is the type name. The
    // manager is removed last, so the checks above it see a live one.
    host.Eval(R"(
        local F = HostFramework.AppFacade
        facade = F.Instance
        same = HostFramework.LuaHelper.GetEventManager() == F.eventManager
        kind = tostring(F.eventManager):match("^[^:]+")
        facade:RegisterCommand("Go", HostFramework.LuaHelper.GetType("HostFramework.ControllerCommand"))
        facade:SendMessageCommand("Go", { 1 })
        facade:RemoveManager("EventManager")
    )");
    EXPECT_TRUE(host.Eval("return same").AsBool());
    EXPECT_EQ(host.Eval("return kind").AsText(), "HostFramework.EventManager");
    EXPECT_TRUE(host.Eval("return facade:HasCommand('Go') and HostFramework.LuaHelper.GetType('No.Such') == nil").AsBool());
    // After RemoveManager the getter gives nil, so a script that fetched the manager earlier
    // should not expect to get it again.
    EXPECT_TRUE(host.Eval("return HostFramework.LuaHelper.GetEventManager() == nil").AsBool());
    EXPECT_EQ(host.Eval("return facade.AppGameManager.name").AsText(), "GameManager");
    // Takes a list of command names; afterwards the facade no longer knows "Go".
    host.Eval("facade:RemoveMultiCommand({ 'Go' })");
    EXPECT_FALSE(host.Eval("return facade:HasCommand('Go')").AsBool());
}

}  // namespace
