/*
 * Checks the simulated Java side: classes are opened by name, static methods are called on them,
 * and answers come from the sim document. Some answers return directly, while others are posted to
 * the frame queue and reach the messenger after a set number of ticks, addressed to a named object
 * and method. A test therefore configures the environment, makes its calls, ticks the queue and
 * compares the messages that were sent.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sdk/Java.h"

namespace {

// Collects each message as "object|method|text". The queue and the messenger are declared before
// env because env is built from them and they must exist first.
struct JavaFixture : ::testing::Test {
    Sdk::FrameQueue frames;
    Sdk::Messenger messenger;
    std::vector<std::string> sent;
    Sdk::JavaEnv env{frames, messenger};

    void SetUp() override {
        messenger.SetSink([this](const std::string& o, const std::string& m, const std::string& t) {
            sent.push_back(o + "|" + m + "|" + t);
        });
    }
    void Use(const char* sim) { env.Configure(Sdk::SimConfig::FromText(sim)); }
};

TEST_F(JavaFixture, PlatformHelperAnswersFromTheSimAndReleasesEachHandle) {
    Use(R"({"java": {"platformHelper": {"deviceId": "dev-7", "versionCode": "42", "versionName": "4.2", "notch": true}}})");
    {
        Sdk::JavaClass c(env, "com.utility.PlatformHelper");
        EXPECT_EQ(env.OpenHandles(), 1);
        EXPECT_EQ(c.CallStaticString("getDeviceId"), "dev-7");
        EXPECT_EQ(c.CallStaticString("getAppVersionCode"), "42");
        EXPECT_EQ(c.CallStaticString("getAppVersionName"), "4.2");
        EXPECT_TRUE(c.CallStaticBool("isLiuhai"));
    }
    EXPECT_EQ(env.OpenHandles(), 0);
}

TEST_F(JavaFixture, MissingClassesMethodsAndSignaturesRaise) {
    // An entry in "missing" is either a whole class or a class followed by one method. The first
    // fails on construction, the second only when that method is called.
    Use(R"({"java": {"missing": ["com.zarvo.GPlusHelper", "com.utility.PlatformHelper.isLiuhai"]}})");
    try {
        Sdk::JavaClass c(env, "com.zarvo.GPlusHelper");
        ADD_FAILURE();
    } catch (const Sdk::JavaException& e) {
        EXPECT_STREQ(e.what(), "java.lang.ClassNotFoundException: com.zarvo.GPlusHelper");
    }
    // A constructor that throws must not leave a handle open.
    EXPECT_EQ(env.OpenHandles(), 0);
    {
        Sdk::JavaClass c(env, "com.utility.PlatformHelper");
        EXPECT_THROW(c.CallStaticBool("isLiuhai"), Sdk::JavaException);
        EXPECT_THROW(c.CallStaticBool("getDeviceId"), Sdk::JavaException);  // exists, but returns a string
        // A name the class does not have raises too, so a mistyped method cannot pass unnoticed.
        EXPECT_THROW(c.CallStatic("nothing"), Sdk::JavaException);
    }
    EXPECT_EQ(env.OpenHandles(), 0);
}

TEST_F(JavaFixture, GoogleLoginAnswersAfterItsFramesAndTracksTheSignedInState) {
    Use(R"({"java": {"gplus": {"login": {"frames": 3, "answer": {"isSuccess": true, "idToken": "tok", "gPlusId": "gid"}}}}})");
    Sdk::JavaClass c(env, "com.zarvo.GPlusHelper");
    EXPECT_FALSE(c.CallStaticBool("hasLogined"));
    c.CallStatic("login");
    // The answer is set to 3 frames, so two ticks deliver nothing and the third sends it.
    frames.Tick();
    frames.Tick();
    EXPECT_TRUE(sent.empty());
    frames.Tick();
    ASSERT_EQ(sent.size(), 1u);
    // An object answer is sent as compact JSON with its keys in sorted order, which is why gPlusId
    // comes first although the sim lists isSuccess first.
    EXPECT_EQ(sent[0], R"(Singleton-PlatformUtils|OnGPlusSignIn|{"gPlusId":"gid","idToken":"tok","isSuccess":true})");
    EXPECT_TRUE(c.CallStaticBool("hasLogined"));
    c.CallStatic("logout");
    EXPECT_FALSE(c.CallStaticBool("hasLogined"));
    // Calls lists each call in order, queries such as hasLogined included.
    EXPECT_EQ(env.Calls(), (std::vector<std::string>{"com.zarvo.GPlusHelper.hasLogined", "com.zarvo.GPlusHelper.login",
                                                     "com.zarvo.GPlusHelper.hasLogined", "com.zarvo.GPlusHelper.logout",
                                                     "com.zarvo.GPlusHelper.hasLogined"}));
}

TEST_F(JavaFixture, HuaweiAnswersArriveUnasked) {
    Use(R"({"java": {"huawei": [{"frames": 1, "answer": {"isSuccess": false}}, {"frames": 2, "answer": "raw"}]}})");
    // No class is opened and nothing is called: configuring alone schedules these answers, one for
    // each tick here.
    frames.Tick();
    frames.Tick();
    EXPECT_EQ(sent, (std::vector<std::string>{R"(Singleton-PlatformUtils|OnHuaWeiSignIn|{"isSuccess":false})",
                                              "Singleton-PlatformUtils|OnHuaWeiSignIn|raw"}));
}

}  // namespace

namespace {

TEST_F(JavaFixture, ThePurchaseHelperRecordsItsArgumentsAndAnswersThePurchaseObject) {
    Use(R"({"java": {"huaweiPurchase": {
        "init": {"frames": 1, "answer": {"errorCode": 60050}},
        "productList": {"frames": 2, "answer": {"errorCode": 0, "list": []}},
        "purchases": {"gems": {"frames": 1, "answer": "gems-result"}},
        "defaultPurchase": {"frames": 3, "answer": "no-such-product"},
        "unasked": [{"frames": 1, "answer": "left-over"}]}}})");
    Sdk::JavaClass c(env, "com.zarvo.HuaWeiPurchaseHelper");
    // This one call brings two answers, the init result after 1 frame and the product list after
    // 2.
    c.CallStatic("initProductList", {R"(["gems"])"});
    c.CallStatic("purchaseItem", {"gems", "payload-1"});
    // "other" has no entry under "purchases", so it gets the default answer after 3 frames.
    c.CallStatic("purchaseItem", {"other", "payload-2"});
    c.CallStatic("consumeOwnedPurchase", {"gems-result"});
    EXPECT_THROW(c.CallStatic("purchaseItem", {"gems"}), Sdk::JavaException) << "one argument is another signature";
    EXPECT_THROW(c.CallStatic("initProductList"), Sdk::JavaException);

    // One initProductList, two purchaseItem and one consumeOwnedPurchase make four; the two
    // refused calls leave no entry.
    ASSERT_EQ(env.CallsWithArguments().size(), 4u);
    EXPECT_EQ(env.CallsWithArguments()[0].method, "com.zarvo.HuaWeiPurchaseHelper.initProductList");
    EXPECT_EQ(env.CallsWithArguments()[0].args, std::vector<std::string>{R"(["gems"])"});
    EXPECT_EQ(env.CallsWithArguments()[1].args, (std::vector<std::string>{"gems", "payload-1"}));
    EXPECT_EQ(env.CallsWithArguments()[3].args, std::vector<std::string>{"gems-result"});

    for (int i = 0; i < 3; ++i) frames.Tick();
    // Tick 1 delivers three answers in the order they were posted: the unasked one from
    // configuring, the init result, then gems. Tick 2 brings the product list and tick 3 the
    // default purchase. Consuming a purchase sends no message.
    EXPECT_EQ(sent, (std::vector<std::string>{
                        "Singleton-IAPManagerHuaWei|OnPurchaseCallback|left-over",
                        R"(Singleton-IAPManagerHuaWei|OnPuchaseInit|{"errorCode":60050})",
                        "Singleton-IAPManagerHuaWei|OnPurchaseCallback|gems-result",
                        R"(Singleton-IAPManagerHuaWei|OnLoadProductList|{"errorCode":0,"list":[]})",
                        "Singleton-IAPManagerHuaWei|OnPurchaseCallback|no-such-product",
                    }));
}

}  // namespace
