#pragma once
// The behaviour of the outside services and the phone, read from the JSON file given with --sim.
// The format is described at the top of SimConfig.cpp.
#include <map>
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

// The purchasing service: which store it talks to, and how it can fail.
enum class StoreKind { GooglePlay, AppStore, Other };
enum class ProductType { Consumable, NonConsumable, Subscription };
enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };
enum class PurchaseFailureReason {
    PurchasingUnavailable,
    ExistingPurchasePending,
    ProductUnavailable,
    SignatureInvalid,
    UserCancelled,
    PaymentDeclined,
    DuplicateTransaction,
    Unknown,
};
const char* StoreKindName(StoreKind kind);
const char* ProductTypeName(ProductType type);
const char* InitializationFailureReasonName(InitializationFailureReason reason);
const char* PurchaseFailureReasonName(PurchaseFailureReason reason);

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

        // com.zarvo.HuaWeiPurchaseHelper: the answers to initProductList and purchaseItem, and the
        // purchase results it sends on its own (purchases left over from an earlier session).
        struct HuaweiPurchase {
            JavaAnswer init{1, R"({"errorCode":0})"};
            JavaAnswer productList{2, R"({"errorCode":0,"list":[]})"};
            std::map<std::string, JavaAnswer> purchases;  // product id; others answer the default
            JavaAnswer defaultPurchase{1, R"({"errorCode":-1,"errMsg":"product not configured"})"};
            std::vector<JavaAnswer> unasked;
        } huaweiPurchase;
    } java;

    struct Store {
        std::optional<std::string> flavour;  // "GooglePlay" or "HuaWei"; unset: the shipped one
        StoreKind store = StoreKind::GooglePlay;
        struct Product {
            std::string id;
            ProductType type = ProductType::Consumable;
            bool enabled = true;
            std::string price = "0.99";  // decimal text
            std::string priceString = "$0.99";
            std::string currency = "USD";
            std::string title;
            std::string description;
            std::string storeId;  // empty: the id
        };
        std::vector<Product> catalogue;
        int initFrames = 1;
        std::optional<InitializationFailureReason> initFailure;
        std::optional<std::string> initFailureMessage;

        enum class Outcome { Success, Failure, Deferred };
        struct Purchase {
            Outcome outcome = Outcome::Success;
            int frames = 1;
            std::string receipt;        // empty: made from the transaction id
            std::string transactionId;  // empty: a new one per purchase
            std::optional<std::string> appleReceipt;  // unset: receipt + marker + payload
            PurchaseFailureReason reason = PurchaseFailureReason::UserCancelled;
            std::string errorCode = "Unknown";  // the store-specific code on the App Store
            std::optional<std::string> description;  // the failure description's message
        };
        std::map<std::string, Purchase> purchases;  // product id; others succeed
        std::string unconfirmedFile = "store-unconfirmed.json";  // in the settings folder
    } store;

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
