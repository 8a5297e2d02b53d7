#pragma once
// The behaviour of the outside services and the phone, read from the JSON file given with --sim.
// The format is described at the top of SimConfig.cpp.
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Sdk {

struct SimError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus status);

// An answer the Java side sends after some frames: the message text exactly as it goes out.
struct JavaAnswer {
    int frames = 1;
    std::string text;
};

enum class FacebookLoginOutcome { Success, Cancelled, Error };
enum class AppleOutcome { Success, Error };

struct SimConfig {
    std::optional<std::string> reachability;  // "none", "carrier" or "lan"
    std::string analyticsFile;                // empty: events stay in memory only

    struct Firebase {
        DependencyStatus status = DependencyStatus::Available;
        int frames = 1;
    } firebase;

    struct AppsFlyer {
        std::string uid = "1000000000000-0000000000000000000";
        std::optional<std::string> conversionData;  // JSON text handed to the success callback
        int frames = 1;
    } appsFlyer;

    struct Facebook {
        bool initSucceeds = true;
        int initFrames = 1;
        FacebookLoginOutcome login = FacebookLoginOutcome::Success;
        std::string userId = "sim-facebook-user";
        std::string token = "sim-facebook-token";
        std::string error = "login failed";
        int loginFrames = 1;
    } facebook;

    struct CloudServices {
        std::optional<std::string> startError;
        bool succeeds = true;
    } cloudServices;

    struct Java {
        std::set<std::string> missing;  // "com.pkg.Class" or "com.pkg.Class.method"
        std::string deviceId = "sim-device-id";
        std::string versionCode = "1";
        std::string versionName = "1.0.0";
        bool notch = false;
        bool gplusSignedIn = false;
        JavaAnswer gplusLogin{1, R"({"isSuccess":true,"idToken":"sim-google-token","gPlusId":"sim-google-user"})"};
        std::vector<JavaAnswer> huaweiAnswers;  // sent by the Java side on its own
    } java;

    struct Apple {
        std::optional<bool> supported;  // unset: supported on the Apple platform profile
        AppleOutcome outcome = AppleOutcome::Success;
        std::string user = "sim-apple-user";
        std::string identityToken = "sim-apple-token";
        std::string errorCode = "Canceled";
        std::string errorText = "The user canceled the sign-in.";
        int pumps = 1;
    } apple;

    nlohmann::json raw = nlohmann::json::object();  // the whole document, for keys read elsewhere

    static SimConfig FromJson(const nlohmann::json& doc);
    static SimConfig FromText(const std::string& text);
    static SimConfig Load(const std::string& path);
};

}  // namespace Sdk
