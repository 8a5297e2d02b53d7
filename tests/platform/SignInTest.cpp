#include "PlatformFixture.h"
#include "engine/core/Messages.h"
#include "engine/core/SceneObject.h"
#include "platform/AppleSignInManager.h"
#include "platform/FacebookManager.h"

using namespace HostFramework;

namespace {

class SignInTest : public PlatformFixture {
protected:
    // The platform is set first, so that whatever registers or starts below already sees the one
    // under test.
    void StartPlatform(Engine::Platform p = Engine::Platform::Android) {
        rt_.app().platform = p;
        GoogleSignInManager::Register();
        HuaWeiSignInManager::Register();
        PlatformUtils::GetInstance();
        FacebookManager::init();
        FacebookSignInManager::Register();
    }
    // How the scripts use the dispatcher: log in, then poll every frame until it has finished.
    int LoginAndPoll(const std::string& channel, int maxFrames = 20) {
        // Returns the frames waited: 0 if the login never started or ended at once, maxFrames if
        // it was still running when polling stopped. The limit keeps a lost answer from hanging
        // the test.
        SignInManager::Login(channel);
        int frames = 0;
        while (SignInManager::IsLogging(channel) && frames < maxFrames) {
            Frames(1);
            ++frames;
        }
        return frames;
    }
    // -1 means that the flag was never written, which tells an untouched flag from the 0 of a
    // failed login or a logout.
    int Flag(const char* key) { return Engine::GetPrefs().GetInt(key, -1); }
    std::pair<std::optional<std::string>, std::optional<std::string>> IdAndToken(const std::string& channel) {
        std::optional<std::string> id, token;
        SignInManager::GetUserIDAndToken(channel, id, token);
        return {id, token};
    }
};

TEST_F(SignInTest, GoogleSignInCompletesFromTheSimulatedAnswerWithoutLoggingTheToken) {
    Use(R"({"java": {"gplus": {"login": {"frames": 3,
        "answer": {"isSuccess": true, "idToken": "secret-id-token-123", "gPlusId": "g-user"}}}}})");
    StartPlatform();
    EXPECT_FALSE(SignInManager::hasLogin("GoogleSignIn"));
    int frames = LoginAndPoll("GoogleSignIn");
    // The answer is due after three frames, so fewer would mean that polling ended without it; 20
    // would mean that it never arrived.
    EXPECT_GE(frames, 3);
    EXPECT_LT(frames, 20);
    EXPECT_TRUE(SignInManager::hasLogin("GoogleSignIn"));
    auto [id, token] = IdAndToken("GoogleSignIn");
    EXPECT_EQ(id, "g-user");
    EXPECT_EQ(token, "secret-id-token-123");
    EXPECT_EQ(Flag("G_LOGIN"), 1);
    EXPECT_TRUE(log_.Contains("LoginGoogleBack"));
    EXPECT_TRUE(log_.Contains("OnGPlusSignIn "));
    // The trace shows its depth, never the native addresses.
    bool traced = false;
    for (const auto& e : log_.Entries()) {
        if (e.text.rfind("LoginCallBack Traceback: ", 0) != 0) continue;
        traced = true;
        EXPECT_TRUE(e.text.ends_with(" native frames")) << e.text;
        EXPECT_EQ(e.text.find("0x"), std::string::npos) << e.text;
        EXPECT_EQ(e.text.find('['), std::string::npos) << e.text;
    }
    // The checks in the loop run only for matching entries, so without this the test would pass if
    // no trace were logged at all.
    EXPECT_TRUE(traced);
    // Neither the result state nor the profile tells of the success: the state is 0, as for an
    // unknown channel, and the profile fields are set but empty.
    EXPECT_EQ(SignInManager::LoginResultState("GoogleSignIn"), 0);
    std::optional<std::string> name, gender, email;
    SignInManager::GetProfile("GoogleSignIn", name, gender, email);
    EXPECT_EQ(name, "");
    EXPECT_EQ(gender, "");
    EXPECT_EQ(email, "");

    // Logout tells the Java side and clears the flag; the provider keeps the old id and token.
    SignInManager::Logout("GoogleSignIn");
    EXPECT_EQ(Flag("G_LOGIN"), 0);
    EXPECT_FALSE(SignInManager::hasLogin("GoogleSignIn"));
    auto* google = static_cast<GoogleSignInManager*>(SignInManager::managers["GoogleSignIn"].get());
    EXPECT_EQ(google->TokenString(), "secret-id-token-123");
    EXPECT_EQ(google->UserID, "g-user");
    ExpectNeverLogged("secret-id-token-123");
}

// The flag is set to 1 once and not again for each row, so the row order matters: the first answer
// takes it to 0 and the others have to leave it there.
TEST_F(SignInTest, FailedAndMalformedGoogleAnswersKeepTheStoredAccount) {
    StartPlatform();
    auto* google = static_cast<GoogleSignInManager*>(SignInManager::managers["GoogleSignIn"].get());
    google->tokenString = "old-token";
    google->UserID = "old-user";
    Engine::GetPrefs().SetInt("G_LOGIN", 1);
    struct Case {
        const char* answer;
        int flag;
    } cases[] = {
        {R"({"isSuccess": false, "idToken": "secret-leak-1", "gPlusId": "x"})", 0},
        {R"({"idToken": "secret-leak-2"})", 0},     // no isSuccess: fails, flag untouched from previous case
        {R"({"isSuccess": "yes", "idToken": "secret-leak-3"})", 0},
        {R"(not json secret-leak-4)", 0},
        {R"(["secret-leak-5"])", 0},
    };
    for (const auto& c : cases) {
        // No Login was called, so the state is set by hand. Even an unreadable answer has to end
        // it, or scripts that poll IsLogging would wait for ever.
        google->isLogging = true;
        Engine::SendMessage("Singleton-PlatformUtils", "OnGPlusSignIn", c.answer);
        Frames(1);
        EXPECT_FALSE(google->isLogging) << c.answer;
        EXPECT_EQ(google->TokenString(), "old-token") << c.answer;
        EXPECT_EQ(google->UserID, "old-user") << c.answer;
        EXPECT_EQ(Flag("G_LOGIN"), c.flag) << c.answer;
    }
    // Each row carries its own text, so a failure names the answer that leaked. The fourth is not
    // JSON, so a parse error that quotes its input would be caught too.
    for (int i = 1; i <= 5; ++i) ExpectNeverLogged("secret-leak-" + std::to_string(i));
}

// The exception goes on to the caller, but the signing-in state has to be undone on the way, since
// no answer will come to end it.
TEST_F(SignInTest, AFailedJavaLoginCallRaisesAndDoesNotStaySigningIn) {
    Use(R"({"java": {"missing": ["com.zarvo.GPlusHelper.login"]}})");
    StartPlatform();
    EXPECT_THROW(SignInManager::Login("GoogleSignIn"), Sdk::JavaException);
    EXPECT_FALSE(SignInManager::IsLogging("GoogleSignIn"));

    // Now the whole class is missing, and hasLogin throws as well: it asks the Java side and does
    // not answer from the stored flag alone. The providers registered above serve the new
    // simulation.
    Use(R"({"java": {"missing": ["com.zarvo.GPlusHelper"]}})");
    EXPECT_THROW(SignInManager::hasLogin("GoogleSignIn"), Sdk::JavaException);
}

TEST_F(SignInTest, OffAndroidGoogleStartsNothing) {
    StartPlatform(Engine::Platform::IPhone);
    SignInManager::Login("GoogleSignIn");
    EXPECT_FALSE(SignInManager::IsLogging("GoogleSignIn"));
    EXPECT_FALSE(SignInManager::hasLogin("GoogleSignIn"));
    SignInManager::Logout("GoogleSignIn");
    // Logout writes the flag even where no Java call is made.
    EXPECT_EQ(Flag("G_LOGIN"), 0);
    EXPECT_TRUE(sdk().java().Calls().empty());
}

TEST_F(SignInTest, GoogleAnswerBeforeRegistrationIsLoggedAndDropped) {
    rt_.app().platform = Engine::Platform::Android;
    PlatformUtils::GetInstance();
    Engine::SendMessage("Singleton-PlatformUtils", "OnGPlusSignIn", R"({"isSuccess": true, "idToken": "t"})");
    Engine::SendMessage("Singleton-PlatformUtils", "OnFacebookSignIn", R"({"isSuccess": true})");
    Frames(1);
    EXPECT_TRUE(log_.Contains("OnGPlusSignIn "));
    // The answer reports success, yet with no provider registered nothing is stored.
    EXPECT_EQ(Flag("G_LOGIN"), -1);
}

// Huawei answers come without a Login, and Login does not put the channel into the signing-in
// state. The provider stores the account, but the dispatcher gives out neither id nor token.
TEST_F(SignInTest, HuaweiAnswersArriveOnTheirOwnButNeverReadAsSignedIn) {
    Use(R"({"java": {"huawei": [{"frames": 2, "answer": {"isSuccess": true, "accessToken": "hw-secret", "huaweiOpenId": "hw-id"}}]}})");
    StartPlatform();
    Frames(4);
    EXPECT_EQ(Flag("HW_LOGIN"), 1);
    auto* hw = static_cast<HuaWeiSignInManager*>(SignInManager::managers["HuaWeiSignIn"].get());
    EXPECT_EQ(hw->TokenString(), "hw-secret");
    EXPECT_EQ(hw->UserID, "hw-id");
    auto [id, token] = IdAndToken("HuaWeiSignIn");
    EXPECT_FALSE(id);
    EXPECT_FALSE(token);
    SignInManager::Login("HuaWeiSignIn");
    EXPECT_FALSE(SignInManager::IsLogging("HuaWeiSignIn"));
    ExpectNeverLogged("hw-secret");
}

// A cancelled login leaves the flag unwritten at -1, while an error writes 0. Only a success gives
// out an id and a token.
TEST_F(SignInTest, FacebookLoginOutcomes) {
    struct Case {
        const char* sim;
        int flag;
        bool signedIn;
        const char* logLine;
    } cases[] = {
        {R"({"facebook": {"login": {"outcome": "success", "userId": "fb-u", "token": "fb-secret"}}})", 1, true, "facebook login Success "},
        {R"({"facebook": {"login": {"outcome": "cancelled"}}})", -1, false, "facebook login canceled."},
        {R"({"facebook": {"login": {"outcome": "error", "error": "denied"}}})", 0, false, "facebook login Error: denied"},
    };
    for (const auto& c : cases) {
        // Clears the flag of the row before; otherwise the cancelled login would find the 0
        // written by the logout and not -1.
        Engine::GetPrefs().DeleteAll();
        Use(c.sim);
        StartPlatform();
        // The manager singleton outlives a new sim, so start the fresh SDK the way it does.
        sdk().facebook().Init(nullptr, nullptr);
        SignInManager::Login("FacebookSignIn");
        EXPECT_TRUE(log_.Contains("facebook is not initialized.")) << "the SDK finishes its start a frame later";
        Frames(1);
        // Drops the lines of the refused first attempt, so that the checks below see only the
        // login that really starts.
        log_.Clear();
        SignInManager::Login("FacebookSignIn");
        EXPECT_TRUE(SignInManager::IsLogging("FacebookSignIn"));
        // A second login while one is running is only logged. It does not reach the SDK, which is
        // why logins() stays at 1.
        SignInManager::Login("FacebookSignIn");
        EXPECT_TRUE(log_.Contains("facebook is trying to login..."));
        EXPECT_EQ(sdk().facebookSim()->logins(), 1);
        EXPECT_EQ(sdk().facebookSim()->lastPermissions(), std::vector<std::string>{"public_profile"});
        LoginAndPoll("FacebookSignIn");
        EXPECT_FALSE(SignInManager::IsLogging("FacebookSignIn"));
        EXPECT_TRUE(log_.Contains(c.logLine)) << c.sim;
        EXPECT_EQ(Flag("FB_LOGIN"), c.flag) << c.sim;
        EXPECT_EQ(SignInManager::hasLogin("FacebookSignIn"), c.signedIn) << c.sim;
        auto [id, token] = IdAndToken("FacebookSignIn");
        EXPECT_EQ(id.has_value(), c.signedIn);
        if (c.signedIn) {
            EXPECT_EQ(token, "fb-secret");
            EXPECT_TRUE(log_.Contains("facebook result AccessTokenUserId fb-u"));
            SignInManager::Logout("FacebookSignIn");
            EXPECT_EQ(Flag("FB_LOGIN"), 0);
            EXPECT_FALSE(SignInManager::hasLogin("FacebookSignIn"));
        }
    }
    ExpectNeverLogged("fb-secret");
}

TEST_F(SignInTest, UnknownChannelsGiveNeutralAnswers) {
    StartPlatform();
    EXPECT_TRUE(SignInManager::hasSignInAbility("GoogleSignIn"));
    EXPECT_FALSE(SignInManager::hasSignInAbility("Nope"));
    SignInManager::Login("Nope");
    SignInManager::Logout("Nope");
    EXPECT_FALSE(SignInManager::IsLogging("Nope"));
    EXPECT_FALSE(SignInManager::hasLogin("Nope"));
    EXPECT_EQ(SignInManager::LoginResultState("Nope"), 0);
    // The email starts with a value to show that it is actively unset for an unknown channel,
    // whereas name and gender become empty strings.
    std::optional<std::string> name, gender, email = "x";
    SignInManager::GetProfile("Nope", name, gender, email);
    EXPECT_EQ(name, "");
    EXPECT_EQ(gender, "");
    EXPECT_FALSE(email);
}

TEST_F(SignInTest, AppleManagerPumpsThePluginWhereSupported) {
    Use(R"({"appleSignIn": {"user": "apple-u", "identityToken": "apple-secret", "pumps": 2}})");
    rt_.app().platform = Engine::Platform::IPhone;
    auto* obj = Engine::SceneObject::Create("GameManager");
    auto* apple = obj->AddComponent<AppleSignInManager>();
    Frames(1);
    EXPECT_TRUE(log_.Contains("AppleSignInManager Start"));
    EXPECT_EQ(sdk().appleAuthSim()->managersCreated(), 1);
    // The two availability checks disagree even on the iPhone, so one can't stand in for the
    // other.
    EXPECT_TRUE(AppleSignInManager::isAppleSinginAvaliable());
    EXPECT_FALSE(PlatformUtils::AppleSinginAvaliable());
    apple->SignInWithApple();
    // The simulated answer needs two pumps, and the component pumps the plugin once a frame, so
    // two frames complete the sign-in.
    Frames(2);
    EXPECT_EQ(apple->UserID, "apple-u");
    EXPECT_EQ(apple->TokenString(), "apple-secret");
    EXPECT_EQ(apple->LoginResultState(), 1);
    EXPECT_TRUE(apple->isLoggin);
    // hasLogin stays false although isLoggin is true and the id and token are there; use the
    // result state of 1 to see the success.
    EXPECT_FALSE(apple->hasLogin());
    EXPECT_TRUE(log_.Contains("Sign-in with Apple successfully done. UserID: apple-u"));
    apple->Logout();
    // Unlike the Google provider, which keeps its token after a logout, this one empties it.
    EXPECT_EQ(apple->TokenString(), "");
    ExpectNeverLogged("apple-secret");

    Use(R"({"appleSignIn": {"outcome": "error", "errorCode": "Canceled", "errorText": "user left"}})");
    auto* again = Engine::SceneObject::Create("other")->AddComponent<AppleSignInManager>();
    Frames(1);
    // Set by hand so that the check below can see the failure clear it.
    again->isInLogging = true;
    again->SignInWithApple();
    Frames(1);
    EXPECT_FALSE(again->IsLogging());
    EXPECT_TRUE(log_.Contains("Sign in with Apple failed Canceled user left"));
}

TEST_F(SignInTest, AppleManagerWithoutSupportMakesNoPlugin) {
    rt_.app().platform = Engine::Platform::Android;
    auto* apple = Engine::SceneObject::Create("GameManager")->AddComponent<AppleSignInManager>();
    Frames(2);
    EXPECT_EQ(sdk().appleAuthSim()->managersCreated(), 0);
    EXPECT_EQ(sdk().appleAuthSim()->pumps(), 0);
    // The component can be added on any platform, but with no plugin manager behind it a sign-in
    // throws.
    EXPECT_THROW(apple->SignInWithApple(), Engine::NullReference);
}

}  // namespace
