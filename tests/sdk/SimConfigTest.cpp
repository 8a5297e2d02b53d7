#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "sdk/SimConfig.h"
#include "support/TempDir.h"

using Sdk::SimConfig;
using Sdk::SimError;

TEST(SimConfig, ReadsEveryDocumentedKeyAndKeepsUnknownOnes) {
    auto c = SimConfig::FromText(R"({
      "reachability": "carrier",
      "analytics": {"file": "out.jsonl"},
      "firebase": {"dependencyStatus": "UnavailableMissing", "frames": 4},
      "appsflyer": {"uid": "af-1", "conversionData": {"campaign": "x"}, "frames": 2},
      "facebook": {"initSucceeds": false, "initFrames": 3,
                   "login": {"outcome": "cancelled", "userId": "u", "token": "t", "error": "e", "frames": 5}},
      "cloudServices": {"startError": "boom", "succeeds": false},
      "java": {"missing": ["com.zarvo.GPlusHelper"],
               "platformHelper": {"deviceId": "dev", "versionCode": "42", "versionName": "4.2", "notch": true},
               "gplus": {"signedIn": true, "login": {"frames": 7, "answer": "not json"}},
               "huawei": [{"frames": 2, "answer": {"isSuccess": false}}]},
      "appleSignIn": {"supported": true, "outcome": "error", "errorCode": "Failed", "pumps": 3},
      "input": {"script": [1, 2, 3]}
    })");
    EXPECT_EQ(c.reachability, "carrier");
    EXPECT_EQ(c.analyticsFile, "out.jsonl");
    EXPECT_EQ(c.firebase.status, Sdk::DependencyStatus::UnavailableMissing);
    EXPECT_EQ(c.firebase.frames, 4);
    EXPECT_EQ(c.appsFlyer.uid, "af-1");
    // The object is kept as compact JSON text, ready to be handed to the receiver as a string.
    EXPECT_EQ(c.appsFlyer.conversionData, R"({"campaign":"x"})");
    EXPECT_FALSE(c.facebook.initSucceeds);
    EXPECT_EQ(c.facebook.initFrames, 3);
    EXPECT_EQ(c.facebook.login, Sdk::FacebookLoginOutcome::Cancelled);
    EXPECT_EQ(c.facebook.loginFrames, 5);
    EXPECT_EQ(c.cloudServices.startError, "boom");
    EXPECT_FALSE(c.cloudServices.succeeds);
    EXPECT_EQ(c.java.missing.count("com.zarvo.GPlusHelper"), 1u);
    EXPECT_EQ(c.java.deviceId, "dev");
    EXPECT_EQ(c.java.versionCode, "42");
    EXPECT_EQ(c.java.versionName, "4.2");
    EXPECT_TRUE(c.java.notch);
    EXPECT_TRUE(c.java.gplusSignedIn);
    EXPECT_EQ(c.java.gplusLogin.frames, 7);
    EXPECT_EQ(c.java.gplusLogin.text, "not json");  // a string answer goes out as it stands
    ASSERT_EQ(c.java.huaweiAnswers.size(), 1u);
    // An answer written as an object is turned into compact JSON text, unlike a string answer,
    // which keeps its exact characters.
    EXPECT_EQ(c.java.huaweiAnswers[0].text, R"({"isSuccess":false})");
    EXPECT_EQ(c.apple.supported, true);
    EXPECT_EQ(c.apple.outcome, Sdk::AppleOutcome::Error);
    EXPECT_EQ(c.apple.errorCode, "Failed");
    EXPECT_EQ(c.apple.pumps, 3);
    // "input" is not checked here, so even an object that is no list of steps is accepted and can
    // be read back from raw.
    EXPECT_EQ(c.raw["input"]["script"].size(), 3u);
}

TEST(SimConfig, EmptyDocumentGivesWorkingDefaults) {
    auto c = SimConfig::FromText("{}");
    EXPECT_FALSE(c.reachability);
    EXPECT_TRUE(c.analyticsFile.empty());
    EXPECT_EQ(c.firebase.status, Sdk::DependencyStatus::Available);
    // Left out is not the same as set to false: ServicesTest shows iphone supported by default but
    // not once the key is false.
    EXPECT_FALSE(c.apple.supported);
    // An unscripted Google login succeeds by default.
    EXPECT_NE(c.java.gplusLogin.text.find("\"isSuccess\":true"), std::string::npos);
}

// A section or key given as null reads as left out.
TEST(SimConfig, NullSectionsAndKeysGiveTheDefaults) {
    auto c = SimConfig::FromText(R"({
      "reachability": null, "analytics": null, "firebase": {"frames": null}, "appsflyer": {"conversionData": null},
      "facebook": {"login": null}, "cloudServices": {"startError": null}, "java": {"huaweiPurchase": null},
      "store": {"init": {"failure": null, "message": null}}, "appleSignIn": {"supported": null}
    })");
    EXPECT_FALSE(c.reachability);
    EXPECT_EQ(c.firebase.frames, 1);
    EXPECT_FALSE(c.appsFlyer.conversionData);
    EXPECT_EQ(c.facebook.login, Sdk::FacebookLoginOutcome::Success);
    EXPECT_FALSE(c.cloudServices.startError);
    EXPECT_EQ(c.java.huaweiPurchase.init.text, R"({"errorCode":0})");
    EXPECT_FALSE(c.store.initFailure);
    EXPECT_FALSE(c.store.initFailureMessage);
    EXPECT_FALSE(c.apple.supported);
}

TEST(SimConfig, RejectsWrongTypesNamingTheKey) {
    struct Case {
        const char* doc;
        const char* key;
    } cases[] = {
        {"[]", "object"},
        {"{", "JSON"},
        {R"({"reachability": "wifi"})", "reachability"},
        {R"({"firebase": {"dependencyStatus": "Maybe"}})", "firebase.dependencyStatus"},
        {R"({"firebase": {"frames": 0}})", "firebase.frames"},
        {R"({"facebook": {"login": {"frames": 1.5}}})", "facebook.login.frames"},
        {R"({"facebook": "yes"})", "facebook"},
        {R"({"java": {"missing": "com.x"}})", "java.missing"},
        {R"({"java": {"platformHelper": {"notch": "yes"}}})", "java.platformHelper.notch"},
        {R"({"appleSignIn": {"supported": 1}})", "appleSignIn.supported"},
        {R"({"appleSignIn": {"outcome": "maybe"}})", "appleSignIn.outcome"},
        {R"({"analytics": "events.jsonl"})", "analytics"},
        {R"({"appsflyer": {"frames": -1}})", "appsflyer.frames"},
        {R"({"cloudServices": {"startError": false}})", "cloudServices.startError"},
        {R"({"java": {"gplus": {"login": {"frames": "1"}}}})", "java.gplus.login.frames"},
        {R"({"java": {"huawei": {"frames": 1}}})", "java.huawei"},
        {R"({"java": {"huaweiPurchase": {"unasked": {}}}})", "java.huaweiPurchase.unasked"},
        {R"({"java": {"huaweiPurchase": {"purchases": {"gem": {"frames": 0}}}}})", "java.huaweiPurchase.purchases.gem.frames"},
        {R"({"store": {"purchases": []}})", "store.purchases"},
    };
    for (const auto& c : cases) {
        try {
            SimConfig::FromText(c.doc);
            ADD_FAILURE() << "accepted " << c.doc;
        } catch (const SimError& e) {
            EXPECT_NE(std::string(e.what()).find(c.key), std::string::npos) << e.what();
        }
    }
}

TEST(SimConfig, LoadsFromFile) {
    TestSupport::TempDir temp;
    const auto& dir = temp.path();
    auto path = (dir / "sim.json").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before Load
    // opens the file.
    std::ofstream(path) << R"({"java": {"platformHelper": {"deviceId": "from-file"}}})";
    EXPECT_EQ(SimConfig::Load(path).java.deviceId, "from-file");
    // A missing file is an error and does not fall back to the defaults.
    EXPECT_THROW(SimConfig::Load((dir / "absent.json").string()), SimError);
}
