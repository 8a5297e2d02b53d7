/*
 * Checks the device and version queries on several platforms, the exceptions from a missing Java
 * class, and the way native answers travel through a named scene object to the login callbacks.
 * The queries look at the platform at the time of each call, so a test can change it between calls
 * without starting the SDKs again.
 */
#include "PlatformFixture.h"

namespace {

using Engine::Platform;

class PlatformUtilsTest : public PlatformFixture {};

TEST_F(PlatformUtilsTest, QueriesFollowThePlatformProfile) {
    Use(R"({"java": {"platformHelper": {"deviceId": "dev-1", "versionCode": "77", "versionName": "7.7", "notch": true}}})");
    // Only the Android row repeats the values of the simulated Java helper. The other rows show
    // answers that do not depend on it: empty texts on the iPhone, fixed versions in the editor
    // and on Linux.
    struct Case {
        Platform platform;
        const char *adid, *code, *name;
        bool notch;
    } cases[] = {
        {Platform::Android, "dev-1", "77", "7.7", true},
        {Platform::IPhone, "", "", "", false},
        {Platform::Editor, "", "999", "1.0.0", false},
        {Platform::Linux, "", "1", "1.0.0", false},
    };
    for (const auto& c : cases) {
        rt_.app().platform = c.platform;
        EXPECT_EQ(PlatformUtils::GetAdid(), c.adid) << Engine::PlatformName(c.platform);
        EXPECT_EQ(PlatformUtils::GetVersionCode(), c.code) << Engine::PlatformName(c.platform);
        EXPECT_EQ(PlatformUtils::GetVersionName(), c.name) << Engine::PlatformName(c.platform);
        EXPECT_EQ(PlatformUtils::isLiuhai(), c.notch) << Engine::PlatformName(c.platform);
        EXPECT_FALSE(PlatformUtils::AppleSinginAvaliable());
    }
    EXPECT_TRUE(log_.Contains("GetDeviceId: dev-1"));
    EXPECT_TRUE(log_.Contains("version: 77"));
    EXPECT_TRUE(log_.Contains("IOS GetAdid: "));
    // The Android queries must have released the Java handles they opened, or the count would not
    // be back at zero.
    EXPECT_EQ(sdk().java().OpenHandles(), 0);
}

TEST_F(PlatformUtilsTest, MissingJavaSideReachesTheCaller) {
    Use(R"({"java": {"missing": ["com.utility.PlatformHelper"]}})");
    rt_.app().platform = Platform::Android;
    // The Java exception passes through PlatformUtils unchanged, so a caller on Android has to be
    // ready for it.
    EXPECT_THROW(PlatformUtils::GetVersionCode(), Sdk::JavaException);
    EXPECT_THROW(PlatformUtils::isLiuhai(), Sdk::JavaException);
    rt_.app().platform = Platform::Editor;
    EXPECT_EQ(PlatformUtils::GetVersionCode(), "999");
}

TEST_F(PlatformUtilsTest, AnswersReachTheirSlotsThroughTheNamedObject) {
    // Creates the object that receives the messages below; they are addressed by its name, so it
    // has to exist first.
    auto* bridge = PlatformUtils::GetInstance();
    ASSERT_NE(rt_.FindObject("Singleton-PlatformUtils"), nullptr);
    EXPECT_EQ(rt_.FindObject("Singleton-PlatformUtils")->GetComponent<PlatformUtils>(), bridge);
    std::vector<std::string> got;
    PlatformUtils::onGPlusLoginCallback = [&](const std::string& t) { got.push_back("g:" + t); };
    PlatformUtils::onHuaWeiLoginCallback = [&](const std::string& t) { got.push_back("h:" + t); };
    PlatformUtils::onFacebookLoginCallback = [&](const std::string& t) { got.push_back("f:" + t); };
    Engine::SendMessage("Singleton-PlatformUtils", "OnGPlusSignIn", "1");
    Engine::SendMessage("Singleton-PlatformUtils", "OnHuaWeiSignIn", "2");
    Engine::SendMessage("Singleton-PlatformUtils", "OnFacebookSignIn", "3");
    // SendMessage only queues: nothing arrives until the next frame, which then delivers the
    // answers in the order they were sent.
    EXPECT_TRUE(got.empty());
    Frames(1);
    EXPECT_EQ(got, (std::vector<std::string>{"g:1", "h:2", "f:3"}));
}

}  // namespace
