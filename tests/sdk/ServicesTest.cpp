/*
 * Checks the simulated third-party services behind one shared Services object, each set up from a
 * sim document. Most requests only store a callback, and the answer comes when Tick is called. Two
 * services differ: Apple sign-in answers from its manager's own Update, and the cloud services
 * complete on another thread. Analytics events from the services go to one record, which is
 * queried by service name.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "sdk/Services.h"
#include "support/PollUntil.h"

namespace {

using namespace Sdk;

// Services is a single shared instance, so it is put back to the default configuration both before
// and after each test; otherwise one test's settings would carry over into the next.
struct ServicesTest : ::testing::Test {
    Services& s = Services::Get();
    void Use(const char* sim) { s.Configure(SimConfig::FromText(sim)); }
    void SetUp() override { s.Configure(SimConfig{}); }
    void TearDown() override { s.Configure(SimConfig{}); }
};

TEST_F(ServicesTest, FirebaseAnswersItsCheckLaterAndRecordsOnlyWhileCollecting) {
    Use(R"({"firebase": {"dependencyStatus": "UnavailableUpdating", "frames": 2}})");
    std::optional<DependencyStatus> answer;
    s.firebase().CheckAndFixDependenciesAsync([&](DependencyStatus st) { answer = st; });
    s.Tick();
    EXPECT_FALSE(answer);
    s.Tick();
    EXPECT_EQ(answer, DependencyStatus::UnavailableUpdating);
    EXPECT_STREQ(DependencyStatusName(*answer), "UnavailableUpdating");

    // Collection is still off, and the event is dropped for good: it does not turn up once
    // collection is enabled.
    s.firebase().LogEvent("dropped", {});
    s.firebase().SetAnalyticsCollectionEnabled(true);
    s.firebase().LogEvent("kept", {{"a", "1"}});
    auto events = s.record().Events("firebase");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "kept");
    EXPECT_EQ(events[0].parameters, (EventParams{{"a", "1"}}));
}

TEST_F(ServicesTest, FacebookInitAndLoginOutcomes) {
    struct Case {
        const char* sim;
        bool cancelled, loggedIn, token;
        const char* error;
    } cases[] = {
        {R"({"facebook": {"login": {"outcome": "success", "userId": "u1", "token": "t1"}}})", false, true, true, ""},
        {R"({"facebook": {"login": {"outcome": "cancelled"}}})", true, false, false, ""},
        {R"({"facebook": {"login": {"outcome": "error", "error": "denied"}}})", false, false, false, "denied"},
    };
    for (const auto& c : cases) {
        // Configuring again also resets the service, which is why IsInitialized is false at the
        // start of each case.
        Use(c.sim);
        bool initDone = false;
        s.facebook().Init([&] { initDone = true; }, nullptr);
        EXPECT_FALSE(s.facebook().IsInitialized());
        s.Tick();
        EXPECT_TRUE(initDone);
        EXPECT_TRUE(s.facebook().IsInitialized());
        std::optional<FacebookLoginResult> result;
        s.facebook().LogInWithReadPermissions({"public_profile"}, [&](const FacebookLoginResult& r) { result = r; });
        // No frame count is given for the login, so the default of one tick applies.
        s.Tick();
        ASSERT_TRUE(result) << c.sim;
        // Cancelling is not an error: it sets the flag and leaves the error text empty, while a
        // failed login does the reverse. Only success brings a token.
        EXPECT_EQ(result->cancelled, c.cancelled) << c.sim;
        EXPECT_EQ(result->error, c.error) << c.sim;
        EXPECT_EQ(s.facebook().IsLoggedIn(), c.loggedIn) << c.sim;
        ASSERT_EQ(result->accessToken.has_value(), c.token) << c.sim;
        if (c.token) {
            EXPECT_EQ(result->accessToken->userId, "u1");
            EXPECT_EQ(result->accessToken->tokenString, "t1");
        }
    }
    Use(R"({"facebook": {"initSucceeds": false}})");
    bool done = false;
    s.facebook().Init([&] { done = true; }, nullptr);
    s.Tick();
    // The callback runs even when initialisation fails, so a caller has to ask IsInitialized for
    // the outcome.
    EXPECT_TRUE(done);
    EXPECT_FALSE(s.facebook().IsInitialized());
}

TEST_F(ServicesTest, FacebookRecordsEventsAndPurchases) {
    s.facebook().ActivateApp();
    s.facebook().LogAppEvent("level", std::nullopt, {{"n", "3"}});
    s.facebook().LogPurchase(0.99f, "USD", {{"sku", "gem"}});
    auto e = s.record().Events("facebook");
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].name, "activate_app");
    EXPECT_EQ(e[1].parameters, (EventParams{{"n", "3"}}));
    EXPECT_EQ(e[2].name, "purchase");
    // The amount and currency join the caller's own parameters as text, with 0.99f written as
    // "0.99".
    EXPECT_EQ(e[2].parameters, (EventParams{{"amount", "0.99"}, {"currency", "USD"}, {"sku", "gem"}}));
}

TEST_F(ServicesTest, AppleCallbacksRunOnlyInsideThePump) {
    Use(R"({"appleSignIn": {"pumps": 2, "user": "apple-u", "identityToken": "idt"}})");
    // Without a "supported" key the platform name decides; further down, "supported": false turns
    // iphone off as well.
    EXPECT_TRUE(s.appleAuth().IsCurrentPlatformSupported("iphone"));
    EXPECT_FALSE(s.appleAuth().IsCurrentPlatformSupported("android"));
    auto mgr = s.appleAuth().CreateManager(std::make_shared<ApplePayloadReader>());
    std::optional<AppleCredential> cred;
    mgr->LoginWithAppleId(AppleLoginOptions::IncludeEmailAndFullName, [&](const AppleCredential& c) { cred = c; }, nullptr);
    s.Tick();  // the frame queue does not drive the plugin
    // "pumps": 2 counts calls to Update. If the tick above counted too, the credential would
    // already be here.
    mgr->Update();
    EXPECT_FALSE(cred);
    mgr->Update();
    ASSERT_TRUE(cred);
    EXPECT_EQ(cred->user, "apple-u");
    EXPECT_EQ(std::string(cred->identityToken.begin(), cred->identityToken.end()), "idt");
    // The sim gives no email, so a default one is filled in.
    EXPECT_FALSE(cred->email.empty());

    Use(R"({"appleSignIn": {"supported": false, "outcome": "error", "errorCode": "Failed", "errorText": "no"}})");
    EXPECT_FALSE(s.appleAuth().IsCurrentPlatformSupported("iphone"));
    mgr = s.appleAuth().CreateManager(nullptr);
    std::optional<AppleError> err;
    // "supported": false does not block the login itself; the request still gets its scripted
    // error, after a single Update because "pumps" is left out.
    mgr->LoginWithAppleId(AppleLoginOptions::None, nullptr, [&](const AppleError& e) { err = e; });
    mgr->Update();
    ASSERT_TRUE(err);
    EXPECT_EQ(err->codeName, "Failed");
    EXPECT_EQ(err->text, "no");
}

TEST_F(ServicesTest, CloudServicesCompleteOnAnotherThreadOrFailToStart) {
    std::atomic<int> state{0};
    std::thread::id where;
    s.cloudServices().InitializeAsync("production", [&](bool ok) {
        where = std::this_thread::get_id();
        state = ok ? 1 : 2;
    });
    // The callback refers to local variables, so the test must wait for it before returning.
    TestSupport::PollUntil([&] { return state != 0; });
    EXPECT_EQ(state, 1);
    EXPECT_NE(where, std::this_thread::get_id());
    EXPECT_EQ(s.cloudServicesSim()->environment(), "production");

    Use(R"({"cloudServices": {"startError": "no network"}})");
    // A start error is thrown from the call itself, on the caller's thread.
    EXPECT_THROW(s.cloudServices().InitializeAsync("production", nullptr), std::runtime_error);
}

TEST_F(ServicesTest, AppsFlyerKeepsWhatItWasToldAndDeliversConversionData) {
    Use(R"({"appsflyer": {"uid": "af-uid", "conversionData": {"media_source": "organic"}}})");
    struct Receiver : IAppsFlyerConversion {
        std::string got;
        void onConversionDataSuccess(const std::string& d) override { got = d; }
        void onConversionDataFail(const std::string&) override {}
        void onAppOpenAttribution(const std::string&) override {}
        void onAppOpenAttributionFailure(const std::string&) override {}
    } receiver;
    s.appsFlyer().InitSdk("devkey", "123", &receiver);
    s.appsFlyer().StartSdk();
    s.appsFlyer().SetCustomerUserId("cu");
    s.appsFlyer().SendEvent("af_purchase", {{"af_currency", "USD"}});
    // Conversion data arrives with the tick, so the service keeps the receiver's address until
    // then.
    s.Tick();
    EXPECT_EQ(receiver.got, R"({"media_source":"organic"})");
    auto* sim = s.appsFlyerSim();
    EXPECT_TRUE(sim->started());
    EXPECT_EQ(sim->devKey(), "devkey");
    EXPECT_EQ(sim->appId(), "123");
    EXPECT_EQ(sim->customerUserId(), "cu");
    EXPECT_EQ(s.appsFlyer().GetAppsFlyerId(), "af-uid");
    ASSERT_EQ(s.record().Events("appsflyer").size(), 1u);
    // The receiver is a local variable, so it is withdrawn before it goes out of scope.
    s.appsFlyer().DropReceiver(&receiver);
}

}  // namespace
