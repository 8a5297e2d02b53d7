// Platform services from the scripts: a sign-in polled frame by frame, Java failures as script
// errors, and analytics events sent by the scripts.
#include "PlatformFixture.h"
#include "platform/FirebaseManager.h"
#include "support/ScriptHost.h"

using namespace HostFramework;

namespace {

class PlatformScriptTest : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        // The base has to be set up first, because its runtime must have its paths and SDKs before
        // scripts run on it.
        host = std::make_unique<TestSupport::ScriptHost>(rt_);
    }
    void TearDown() override {
        // The script host goes before the base clears the callbacks and the SDKs it was using.
        host.reset();
        PlatformFixture::TearDown();
    }
    std::unique_ptr<TestSupport::ScriptHost> host;
};

TEST_F(PlatformScriptTest, AScriptSignsInThroughTheDispatcherAndPollsTheResult) {
    Use(R"({"java": {"gplus": {"login": {"frames": 3,
        "answer": {"isSuccess": true, "idToken": "tok-SECRET-77", "gPlusId": "g-user"}}}}})");
    rt_.app().platform = Engine::Platform::Android;
    GoogleSignInManager::Register();
    host->Eval("assert(PlatformUtils.GetInstance() == PlatformUtils.instance)");
    // The routine logs in and then waits one frame per loop, so polls counts the frames during
    // which the login was still running. select(2, ...) picks the token, which is nil before any
    // sign-in. Asking about the unknown name "Nope" gives plain answers and no script error.
    host->Eval(R"(
        local S = HostFramework.SignInManager
        able = S.hasSignInAbility("GoogleSignIn") and not S.hasSignInAbility("Nope")
        noneBefore = select(2, S.GetUserIDAndToken("GoogleSignIn")) == nil
        polls = 0
        Wait.Start(function()
            S.Login("GoogleSignIn")
            while S.IsLogging("GoogleSignIn") do polls = polls + 1; Wait.Frames(1) end
            signedIn = S.hasLogin("GoogleSignIn")
            id, token = S.GetUserIDAndToken("GoogleSignIn")
            name, gender, email = S.GetProfile("Nope")
            done = true
        end)
    )");
    // Stops as soon as the script is done; the limit of 30 frames keeps a login that never ends
    // from hanging the test.
    for (int i = 0; i < 30 && !host->Eval("return done == true").AsBool(); ++i) Frames(1);
    ASSERT_TRUE(host->Eval("return done == true").AsBool());
    EXPECT_TRUE(host->Eval("return able and noneBefore and signedIn").AsBool());
    // The simulated answer takes three frames, so the loop has to go round at least three times.
    EXPECT_GE(host->Eval("return polls").AsNumber(), 3);
    EXPECT_EQ(host->Eval("return id").AsText(), "g-user");
    EXPECT_EQ(host->Eval("return token").AsText(), "tok-SECRET-77");
    EXPECT_TRUE(host->Eval("return name == '' and gender == '' and email == nil").AsBool());
    EXPECT_TRUE(host->Eval("return HostFramework.SignInManager.managers.GoogleSignIn ~= nil").AsBool());
    // The default of -1 tells a key that was never written from a stored 0.
    EXPECT_EQ(Engine::GetPrefs().GetInt("G_LOGIN", -1), 1);
    ExpectNeverLogged("tok-SECRET-77");
}

TEST_F(PlatformScriptTest, AMissingJavaClassOrMethodIsAScriptErrorWithItsMessage) {
    Use(R"({"java": {"missing": ["com.utility.PlatformHelper", "com.zarvo.GPlusHelper"]}})");
    rt_.app().platform = Engine::Platform::Android;
    GoogleSignInManager::Register();
    // pcall returns false and the message instead of letting the error out, so the Java
    // exception's text can be checked from here.
    auto r = host->state->DoString("return pcall(PlatformUtils.GetAdid)");
    EXPECT_FALSE(r[0].AsBool());
    EXPECT_NE(r[1].AsText().find("ClassNotFoundException: com.utility.PlatformHelper"), std::string::npos) << r[1].AsText();
    // GetVersionCode is read as a property, so it needs a function around it: read directly in the
    // argument list, it would raise its error before pcall could catch it.
    r = host->state->DoString("return pcall(function() return HostFramework.HostLuaShared.GetVersionCode end)");
    EXPECT_FALSE(r[0].AsBool());
    // A failed login call leaves no sign-in running.
    r = host->state->DoString(
        "local S = HostFramework.SignInManager; local ok = pcall(S.Login, 'GoogleSignIn'); return ok, S.IsLogging('GoogleSignIn')");
    EXPECT_FALSE(r[0].AsBool());
    EXPECT_FALSE(r[1].AsBool());
    // In the editor the version does not come from Java, so the same simulation with its missing
    // classes still gives an answer.
    rt_.app().platform = Engine::Platform::Editor;
    EXPECT_EQ(host->Eval("return HostFramework.HostLuaShared.GetVersionCode").AsText(), "999");
}

TEST_F(PlatformScriptTest, ScriptEventsReachTheServicesAndBadParameterTextsAreErrors) {
    Use(R"({"firebase": {"frames": 1}})");
    FirebaseManager::GetInstance()->Init();
    // Firebase has to be ready before the script runs, since the immediate form of logging drops
    // events sent earlier.
    Frames(3);
    // pcall gets the method and fm separately because the colon form would make the call itself;
    // fm takes the place of self. The empty text for AppsFlyer is valid and sends an event without
    // parameters, while "not json" is an error.
    host->Eval(R"(
        local fm = HostFramework.FirebaseManager.GetInstance()
        fm:LogCustomEventWithParams("level_up", '{"level": 5, "mode": "easy"}')
        local af = HostFramework.AppsFlyerManager.instance
        af:LogCustomEventWithParams("level_up", "")
        ok = pcall(fm.LogCustomEventWithParams, fm, "bad", "not json")
        param = fm:GetTrackJsonStringParam("name", "stage")
    )");
    auto fb = Events("firebase");
    // Only "level_up" is there: the rejected call failed before anything was sent.
    ASSERT_EQ(fb.size(), 1u);
    EXPECT_EQ(fb[0].name, "level_up");
    EXPECT_EQ(Events("appsflyer").size(), 1u);
    EXPECT_FALSE(host->Eval("return ok").AsBool());
    EXPECT_NE(host->Eval("return param").AsText().find("\"name\": \"stage\""), std::string::npos);
}

}  // namespace
