// The persistent key-value store as the scripts reach it under Engine.PlayerPrefs.
#include <gtest/gtest.h>

#include <string>

#include "LuaHostFixture.h"
#include "app/GameManager.h"
#include "engine/core/Prefs.h"
#include "support/ScriptHost.h"
#include "support/TempDir.h"

namespace {

// A runtime and a script state on a data folder, as one start of the shell has them.
struct Start {
    explicit Start(const TestSupport::TempDir& dir) { rt.app().persistentDataPath = (dir / "persist").string(); }
    Engine::Runtime rt;
    TestSupport::ScriptHost host{rt};
};

TEST(PlayerPrefsScriptTest, WhatOneStartsScriptsWriteTheNextStartsScriptsRead) {
    TestSupport::TempDir dir;
    {
        Start first(dir);
        first.host.Eval(R"(
            local P = Engine.PlayerPrefs
            P.SetInt("int", 2147483647)
            P.SetInt("negative", -2147483648)
            P.SetFloat("float", 0.1)
            P.SetFloat("nan", 0/0)
            P.SetFloat("huge", 1e300)
            P.SetString("text", "a\0b\255")
            P.SetString("empty", "")
            P.SetString("localLanguage", "German")
            P.SetInt("gone", 1)
            P.DeleteKey("gone")
            P.Save()
        )");
    }
    Start next(dir);
    auto eval = [&](const char* code) { return next.host.Eval(code); };
    EXPECT_EQ(eval("return Engine.PlayerPrefs.GetInt('int')").AsNumber(), 2147483647);
    EXPECT_EQ(eval("return Engine.PlayerPrefs.GetInt('negative', 5)").AsNumber(), -2147483648.0);
    EXPECT_EQ(eval("return Engine.PlayerPrefs.GetFloat('float')").AsNumber(), double(0.1f)) << "kept as a 32-bit float";
    EXPECT_TRUE(eval("local v = Engine.PlayerPrefs.GetFloat('nan', 1); return v ~= v").AsBool()) << "NaN stays NaN";
    EXPECT_TRUE(eval("return Engine.PlayerPrefs.GetFloat('huge') == math.huge").AsBool()) << "beyond a float: infinity";
    EXPECT_EQ(eval("return Engine.PlayerPrefs.GetString('text')").AsText(), std::string("a\0b\xff", 4));
    EXPECT_TRUE(eval("return Engine.PlayerPrefs.HasKey('empty') and Engine.PlayerPrefs.GetString('empty', 'd') == ''").AsBool());
    EXPECT_EQ(Engine::GetPrefs().GetString("localLanguage"), "German") << "the host reads what the scripts wrote";
    // Absent keys, and keys of another kind, answer the default, or 0 / "" without one.
    EXPECT_TRUE(eval(R"(
        local P = Engine.PlayerPrefs
        return not P.HasKey('gone') and P.GetInt('gone') == 0 and P.GetInt('gone', 7) == 7
           and P.GetFloat('none') == 0 and P.GetFloat('none', 1.5) == 1.5
           and P.GetString('none') == '' and P.GetString('none', nil) == '' and P.GetString('none', 'd') == 'd'
           and P.GetInt('text', -1) == -1 and P.GetString('int', 'd') == 'd' and P.GetFloat('int', 2) == 2
    )")
                    .AsBool());
    eval("Engine.PlayerPrefs.DeleteAll()");
    EXPECT_FALSE(eval("return Engine.PlayerPrefs.HasKey('int') or Engine.PlayerPrefs.HasKey('localLanguage')").AsBool());
}

// Each mistaken call is a script error naming the member, and the stored value stays as it was.
TEST(PlayerPrefsScriptTest, MistakenCallsAreScriptErrorsAndLeaveTheStoreAsItWas) {
    TestSupport::TempDir dir;
    Start start(dir);
    start.host.Eval("Engine.PlayerPrefs.SetInt('k', 5); Engine.PlayerPrefs.SetString('s', 'kept')");
    const std::pair<const char*, const char*> cases[] = {
        {"SetInt(nil, 1)", "bad argument #1 to 'Engine.PlayerPrefs.SetInt' (string expected, got nil)"},
        {"SetInt({}, 1)", "bad argument #1 to 'Engine.PlayerPrefs.SetInt' (string expected, got table)"},
        {"SetInt('k')", "bad argument #2 to 'Engine.PlayerPrefs.SetInt'"},
        {"SetInt('k', 2^31)", "bad argument #2 to 'Engine.PlayerPrefs.SetInt' (number in range expected"},
        {"SetInt('k', -2^31 - 1)", "bad argument #2 to 'Engine.PlayerPrefs.SetInt' (number in range expected"},
        {"SetInt('k', 2^53)", "bad argument #2 to 'Engine.PlayerPrefs.SetInt' (number in range expected"},
        {"SetInt('k', 0/0)", "bad argument #2 to 'Engine.PlayerPrefs.SetInt' (number in range expected"},
        {"SetInt('k', 'many')", "bad argument #2 to 'Engine.PlayerPrefs.SetInt' (number expected, got string)"},
        {"SetFloat('k', true)", "bad argument #2 to 'Engine.PlayerPrefs.SetFloat'"},
        {"SetString('s', nil)", "bad argument #2 to 'Engine.PlayerPrefs.SetString' (string expected, got nil)"},
        {"SetString('s', string.rep('x', 16 * 2^20 + 1))", "at most 16777216 bytes, got 16777217"},
        {"SetString(string.rep('x', 16 * 2^20 + 1), 'v')", "at most 16777216 bytes, got 16777217"},
        {"GetInt('k', 'seven')", "bad argument #2 to 'Engine.PlayerPrefs.GetInt' (number expected, got string)"},
        {"GetInt('k', 2^40)", "bad argument #2 to 'Engine.PlayerPrefs.GetInt' (number in range expected"},
        {"GetString('s', {})", "bad argument #2 to 'Engine.PlayerPrefs.GetString' (string expected, got table)"},
        {"HasKey()", "bad argument #1 to 'Engine.PlayerPrefs.HasKey'"},
        {"DeleteKey(nil)", "bad argument #1 to 'Engine.PlayerPrefs.DeleteKey' (string expected, got nil)"},
    };
    for (auto& [call, want] : cases) {
        const std::string code = std::string("local ok, err = pcall(function() return Engine.PlayerPrefs.") + call +
                                 " end) return (ok and 'no error' or tostring(err))";
        const std::string err = start.host.Eval(code).AsText();
        EXPECT_NE(err.find(want), std::string::npos) << call << " -> " << err;
    }
    EXPECT_EQ(start.host.Eval("return Engine.PlayerPrefs.GetInt('k')").AsNumber(), 5);
    EXPECT_EQ(start.host.Eval("return Engine.PlayerPrefs.GetString('s')").AsText(), "kept");
}

// The game's own destruction hook runs while the shell shuts down; what it writes there is kept.
class PlayerPrefsQuitTest : public LuaHostTest::HostFixture {};

TEST_F(PlayerPrefsQuitTest, AWriteFromTheGamesHookDuringQuitIsStored) {
    lua->InitStart();
    rt.StepFrames(1);
    Eval("Game = { OnDestroy = function() Engine.PlayerPrefs.SetString('lastExit', 'clean') end }");
    HostFramework::GameManager::initialize = true;
    rt.Quit();
    rt.Shutdown();
    EXPECT_EQ(Engine::Prefs(rt.app().SettingsFolder() + "/prefs.sqlite").GetString("lastExit"), "clean");
}

}  // namespace
