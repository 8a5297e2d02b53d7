#include <chrono>
#include <thread>

#include "PlatformFixture.h"
#include "engine/core/SceneObject.h"
#include "platform/AppsFlyerManager.h"
#include "platform/CloudServicesInit.h"
#include "platform/FacebookManager.h"
#include "platform/FirebaseManager.h"
#include "platform/TrackConst.h"
#include "support/PollUntil.h"
#include "update/UpdateServices.h"

using namespace HostFramework;

namespace {

class AnalyticsTest : public PlatformFixture {
protected:
    // The funnel clock on a hand-moved time line.
    FirebaseManager* Firebase() {
        auto* fm = FirebaseManager::GetInstance();
        // The lambda reads now_ at each call, so a later Advance is seen by the manager without
        // giving it a new clock.
        fm->startTime = FunnelClock([this] { return now_; });
        return fm;
    }
    void Advance(std::chrono::microseconds us) { now_ += us; }
    // Joins the first two parameter values as name@time, for example "again@0". It goes by
    // position, and at() throws if an event carries fewer than two parameters.
    static std::string Stage(const Sdk::RecordedEvent& e) { return e.parameters.at(0).second + "@" + e.parameters.at(1).second; }

    // One hour past the clock's epoch, so a start time wrongly left at zero would show up as
    // 3600000 ms instead of passing for 0.
    FunnelClock::Clock::time_point now_ = FunnelClock::Clock::time_point{} + std::chrono::hours(1);
};

TEST_F(AnalyticsTest, StagesWaitForReadinessButKeepTheTimesOfTheirCall) {
    Use(R"({"firebase": {"frames": 4}})");
    auto* fm = Firebase();
    fm->ResetStartTime();
    fm->LogHotfixEventWithCoroutine(TrackConst::CustomValueHotfixMainStartBegin);  // at 0
    // A fifth of a millisecond is rounded up, so the next stage must carry time 1 and not 0.
    Advance(std::chrono::microseconds(200));
    fm->LogHotfixEventWithCoroutine(TrackConst::CustomValueHotfixAppFacadeStartupBegin);  // 0.2 ms -> 1
    fm->Init();
    // The immediate form before readiness is lost for Firebase.
    fm->LogCustomEventWithParams(TrackConst::CustomEventHotfix, fm->GetTrackJsonStringParam("name", "early"));
    // This delay falls between the calls and the sending. If times were taken at sending, both
    // stages would read 41 (40.2 ms rounded up) instead of 0 and 1.
    Advance(std::chrono::milliseconds(40));
    Frames(4);  // the check answers inside the fourth frame
    EXPECT_TRUE(fm->firebaseInitialized);
    EXPECT_TRUE(log_.Contains("firebaseInitialized callback status: Available"));
    EXPECT_TRUE(log_.Contains("Enabling data collection."));
    EXPECT_TRUE(sdk().firebaseSim()->appCreated());
    // Readiness alone sends nothing yet: the waiting stages go out in the frames after the check
    // has answered.
    EXPECT_TRUE(Events("firebase").empty());
    Frames(1);
    Frames(1);
    auto events = Events("firebase");
    // Exactly two, in the order of their calls; the "early" event was dropped and not queued, or
    // it would be a third.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "hotfix");
    EXPECT_EQ(Stage(events[0]), "hotfix_main_start_start@0");
    EXPECT_EQ(Stage(events[1]), "hotfix_appfacade_startup_start@1");

    // Once ready the immediate form goes out at once; a restart begins the times again.
    fm->ResetStartTime();
    fm->LogCustomEventWithParams("hotfix", fm->GetTrackJsonStringParam("name", "again"));
    // No frame passes between the call and this read, so the event was sent within the call.
    // Without the reset its time would be 41.
    EXPECT_EQ(Stage(Events("firebase").back()), "again@0");
    EXPECT_TRUE(log_.Contains("firebase LogCustomEventWithParams call thread: "));
}

TEST_F(AnalyticsTest, UnavailableDependenciesSendNothingAndStagesStayPending) {
    Use(R"({"firebase": {"dependencyStatus": "UnavailableMissing"}})");
    auto* fm = Firebase();
    fm->LogHotfixEventWithCoroutine("stage");
    fm->Init();
    Frames(10);
    EXPECT_FALSE(fm->firebaseInitialized);
    // Shows that the check did answer, so the false flag above means a refusal and not an answer
    // still on its way.
    EXPECT_EQ(fm->dependencyStatus, Sdk::DependencyStatus::UnavailableMissing);
    EXPECT_TRUE(log_.Contains("Could not resolve all Firebase dependencies: UnavailableMissing"));
    fm->LogCustomEvent("x");
    EXPECT_TRUE(Events("firebase").empty());
    // The stage's routine is still alive, waiting for a readiness that has not come: the stage is
    // neither sent nor discarded.
    EXPECT_GE(rt_.activeRoutineCount(), 1u);
}

TEST_F(AnalyticsTest, ParameterTextsReachAllThreeServicesAlike) {
    auto* fm = Firebase();
    fm->Init();
    auto* fb = FacebookManager::GetInstance();
    auto* af = AppsFlyerManager::GetInstance();
    // Firebase's check and Facebook's initialisation both need frames to finish. The asserts below
    // stop the test if either is not ready, since events sent too early are lost.
    Frames(2);
    ASSERT_TRUE(fm->firebaseInitialized);
    ASSERT_TRUE(sdk().facebook().IsInitialized());

    const std::string params = R"({"level": 5, "mode": "easy"})";
    fm->LogCustomEventWithParams("play", params);
    af->LogCustomEventWithParams("play", params);
    fb->LogCustomEventWithParams("play", params);
    fm->LogCustomEventWithParams("empty", "");
    af->LogCustomEventWithParams("empty", "");
    fb->LogCustomEventWithParams("empty", "");
    // Values arrive as text whatever their JSON type, so the number 5 becomes "5", and the order
    // of the JSON text is kept.
    const Sdk::EventParams expected{{"level", "5"}, {"mode", "easy"}};
    for (const char* service : {"firebase", "appsflyer", "facebook"}) {
        std::vector<Sdk::RecordedEvent> sent;
        // The services also record events of their own, such as Facebook's activate_app, so the
        // two sent here are picked out by name.
        for (auto& e : Events(service))
            if (e.name == "play" || e.name == "empty") sent.push_back(e);
        ASSERT_EQ(sent.size(), 2u) << service;
        EXPECT_EQ(sent[0].parameters, expected) << service;
        EXPECT_TRUE(sent[1].parameters.empty()) << service;
    }
    // Parameter values can carry personal data: the log shows names and lengths only.
    EXPECT_TRUE(log_.Contains("AppsFlyerLog play:  (level , 1 bytes) (mode , 4 bytes)"));
    EXPECT_TRUE(log_.Contains("facebook LogCustomEventWithParams: play:  (level , 1 bytes) (mode , 4 bytes)"));
    ExpectNeverLogged("easy");

    // The count covers all services together, so it shows that neither the rejected texts nor the
    // empty purchase below left an event anywhere.
    auto before = sdk().record().Events().size();
    EXPECT_THROW(fm->LogCustomEventWithParams("bad", "[1]"), Engine::ArgumentError);
    EXPECT_THROW(af->LogCustomEventWithParams("bad", "nope"), Engine::ArgumentError);
    EXPECT_THROW(fb->LogCustomEventWithParams("bad", std::nullopt), Engine::ArgumentError);
    EXPECT_THROW(fb->LogPurchase(R"({"price": 1})"), Engine::ArgumentError);
    // An empty purchase text is quietly ignored, whereas one with a price but no currency throws.
    fb->LogPurchase("");
    EXPECT_EQ(sdk().record().Events().size(), before);

    fb->LogPurchase(R"({"price": 1.99, "currency": "USD", "sku": "gem"})");
    af->TrackPurchase("gem_pack", 1.99f);
    // 48 is the length of the whole JSON text passed in; its content stays out of the log.
    EXPECT_TRUE(log_.Contains("facebook LogPurchase: 48 bytes"));
    // The search is for a substring, so this also covers "gem_pack" from the AppsFlyer purchase.
    ExpectNeverLogged("gem");
    ExpectNeverLogged("USD");
    auto purchase = Events("facebook").back();
    EXPECT_EQ(purchase.parameters, (Sdk::EventParams{{"amount", "1.99"}, {"currency", "USD"}, {"sku", "gem"}}));
    auto afp = Events("appsflyer").back();
    EXPECT_EQ(afp.name, "af_purchase");
    // The one product id fills both content fields, the currency is USD although the call names
    // none, and the float is written as "1.99" and not with its full binary expansion.
    EXPECT_EQ(afp.parameters, (Sdk::EventParams{{"af_content_id", "gem_pack"}, {"af_content_type", "gem_pack"},
                                                {"af_revenue", "1.99"}, {"af_currency", "USD"}}));
}

TEST_F(AnalyticsTest, TheHostsFunnelStagesAreLoggedAsWrittenAndOtherValuesByLength) {
    auto* fm = Firebase();
    fm->Init();
    auto* af = AppsFlyerManager::GetInstance();
    Frames(2);
    fm->ResetStartTime();
    Advance(std::chrono::milliseconds(23));
    UpdateServices::Track(TrackConst::CustomValueHotfixVersionRetrieve, false);
    EXPECT_TRUE(log_.Contains("AppsFlyerLog hotfix:  (name , hotfix_version_retrieve) (time , 23)"));
    ASSERT_FALSE(Events("appsflyer").empty());
    EXPECT_EQ(Events("appsflyer").back().parameters, (Sdk::EventParams{{"name", "hotfix_version_retrieve"}, {"time", "23"}}));

    // The same text from elsewhere (a script) may carry anything: by length.
    af->LogCustomEventWithParams("hotfix", fm->GetTrackJsonStringParam("name", "player-4711"));
    EXPECT_TRUE(log_.Contains("AppsFlyerLog hotfix:  (name , 11 bytes) (time , 2 bytes)"));
    ExpectNeverLogged("player-4711");
}

TEST_F(AnalyticsTest, AppsFlyerStartsOnItsFirstFrameWithTheBuildCredentials) {
    Use(R"({"appsflyer": {"uid": "af-9", "conversionData": {"media_source": "sim"}}})");
    AppsFlyerManager::Init();
    auto* sim = sdk().appsFlyerSim();
    EXPECT_FALSE(sim->started());
    Frames(1);
    EXPECT_TRUE(sim->started());
    EXPECT_EQ(sim->devKey().size(), 22u);
    EXPECT_FALSE(sim->appId().empty());
    Frames(1);
    // 22 is the length of the compact form {"media_source":"sim"}, without the space that the
    // simulation text has after the colon.
    EXPECT_TRUE(log_.Contains("AppsFlyerLog onConversionDataSuccess 22 bytes"));
    ExpectNeverLogged("media_source");
    auto* af = AppsFlyerManager::GetInstance();
    EXPECT_EQ(af->GetAppsflyerUId(), "af-9");
    af->SetCustomerUserId("player-1");
    EXPECT_EQ(sim->customerUserId(), "player-1");
    af->LogCustomEvent("tutorial");
    EXPECT_TRUE(log_.Contains("AppsFlyerLog tutorial"));
    ExpectNeverLogged(sim->devKey());
}

TEST_F(AnalyticsTest, FacebookInitialisesAtCreationAndReportsFailure) {
    FacebookManager::init();
    EXPECT_TRUE(log_.Contains("facebook: Initialize the Facebook SDK"));
    // Facebook becomes ready only once a frame has passed, so this event is dropped with a log
    // line; the single event found later is the SDK's own activate_app.
    FacebookManager::GetInstance()->LogCustomEvent("early");
    EXPECT_TRUE(log_.Contains("facebook has not been initialized."));
    Frames(1);
    auto events = Events("facebook");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "activate_app");

    Use(R"({"facebook": {"initSucceeds": false}})");
    // The manager from the first half already exists, so a second component on a new object is
    // what runs the initialisation again, this time against the failing simulation.
    Engine::SceneObject::Create("fb2")->AddComponent<FacebookManager>();
    Frames(1);
    EXPECT_TRUE(log_.Contains("facebook: Failed to Initialize the Facebook SDK"));
    // The first half recorded one event, so an empty list also shows that Use starts with a fresh
    // recorder.
    EXPECT_TRUE(Events("facebook").empty());
}

TEST_F(AnalyticsTest, CloudServicesStartInProductionAndLogFailuresToStart) {
    CloudServicesInit::Init();
    // Completion is waited for and not reached by stepping frames; the check after it reports a
    // wait that ended without the message.
    TestSupport::PollUntil([&] { return log_.Contains("Cloud services initialization completed"); });
    EXPECT_TRUE(log_.Contains("Cloud services initialization completed"));
    EXPECT_EQ(sdk().cloudServicesSim()->environment(), "production");

    Use(R"({"cloudServices": {"startError": "no connection"}})");
    CloudServicesInit::Init();
    bool logged = false;
    // The entries are searched by hand because the level matters too: the failure has to be logged
    // as an error, and already by the time Init returns.
    for (auto& e : log_.Entries())
        logged |= e.level == Engine::LogLevel::Error && e.text == "Cloud services start failed: no connection";
    EXPECT_TRUE(logged);
}

}  // namespace
