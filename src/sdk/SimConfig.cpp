// The --sim file: one JSON object. Every key is optional and keys not listed here are ignored (other
// parts of the shell read their own keys from the same document). Frame counts are at least 1.
//
// {
//   "reachability": "none" | "carrier" | "lan",
//   "analytics": { "file": "events.jsonl" },       // JSON lines, one event per line; the file is
//                                                   // started afresh; a relative path is taken from
//                                                   // the working folder
//   "firebase": { "dependencyStatus": "Available" | "UnavailableDisabled" | "UnavailableInvalid" |
//                   "UnavailableMissing" | "UnavailablePermission" | "UnavailableUpdateRequired" |
//                   "UnavailableUpdating" | "UnavailableOther",
//                 "frames": 1 },                    // frames until the dependency check answers
//   "appsflyer": { "uid": "...", "conversionData": { ... } | null, "frames": 1 },
//   "facebook": { "initSucceeds": true, "initFrames": 1,
//                 "login": { "outcome": "success" | "cancelled" | "error", "userId": "...",
//                            "token": "...", "error": "...", "frames": 1 } },
//   "cloudServices": { "startError": "text" | null, "succeeds": true },
//   "java": {
//     "missing": [ "com.zarvo.GPlusHelper", "com.utility.PlatformHelper.isLiuhai" ],
//     "platformHelper": { "deviceId": "...", "versionCode": "42", "versionName": "1.4.2", "notch": false },
//     "gplus": { "signedIn": false,
//                "login": { "frames": 1, "answer": { "isSuccess": true, "idToken": "...", "gPlusId": "..." } } },
//     "huawei": [ { "frames": 5, "answer": { "isSuccess": true, "accessToken": "...", "huaweiOpenId": "..." } } ],
//     "huaweiPurchase": {                           // com.zarvo.HuaWeiPurchaseHelper
//       "init": { "frames": 1, "answer": { "errorCode": 0 } },          // to initProductList
//       "productList": { "frames": 2, "answer": { "errorCode": 0, "list": [ { "productId": "...", "price": "..." } ] } },
//       "purchases": { "gem_pack": { "frames": 1, "answer": { ... } } }, // to purchaseItem, by product id
//       "defaultPurchase": { "frames": 1, "answer": { ... } },          // to any other product
//       "unasked": [ { "frames": 1, "answer": { ... } } ]                // results sent on its own
//     }
//   },
//   "store": {                                      // the purchasing service
//     "flavour": "GooglePlay" | "HuaWei",           // the purchase back end for this run; unset: the
//                                                   // shipped one (GooglePlay)
//     "store": "GooglePlay" | "AppStore" | "Other", // the store the service talks to
//     "catalogue": [ { "id": "gem_pack", "type": "Consumable" | "NonConsumable" | "Subscription",
//                      "enabled": true, "price": "0.99", "priceString": "$0.99", "currency": "USD",
//                      "title": "...", "description": "...", "storeId": "..." } ],
//     "init": { "frames": 1, "failure": "PurchasingUnavailable" | "NoProductsAvailable" | "AppNotKnown",
//               "message": "..." },               // no "failure": the store initialises
//     "purchases": { "gem_pack": {                  // by product id; other products succeed
//         "outcome": "success" | "failure" | "deferred", "frames": 1,
//         "receipt": "...", "transactionId": "...", // success; made up when left out
//         "appleReceipt": "...",                    // default: receipt + "[developerPayload]" + payload
//         "reason": "UserCancelled" | "PaymentDeclined" | "ProductUnavailable" | "PurchasingUnavailable" |
//                   "ExistingPurchasePending" | "SignatureInvalid" | "DuplicateTransaction" | "Unknown",
//         "errorCode": "PaymentCancelled", "description": "..." } },   // failure
//     "unconfirmedFile": "store-unconfirmed.json"   // in the settings folder: purchases the game has
//                                                   // not confirmed yet (product and transaction ids,
//                                                   // never the receipt), handed over again after
//                                                   // the next initialisation
//   },
//   "appleSignIn": { "supported": true | false | null, "outcome": "success" | "error", "user": "...",
//                    "identityToken": "...", "errorCode": "Canceled", "errorText": "...", "pumps": 1 }
// }
//
// An "answer" is sent as the Java side would send it: an object or array as its JSON text, a string
// as it stands (so a test can send a text that is not JSON).
#include "sdk/SimConfig.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace Sdk {

namespace {

using nlohmann::json;

const char* const kStatusNames[] = {
    "Available",          "UnavailableDisabled",       "UnavailableInvalid",  "UnavailableMissing",
    "UnavailablePermission", "UnavailableUpdateRequired", "UnavailableUpdating", "UnavailableOther",
};
const char* const kStoreNames[] = {"GooglePlay", "AppStore", "Other"};
const char* const kProductTypeNames[] = {"Consumable", "NonConsumable", "Subscription"};
const char* const kInitFailureNames[] = {"PurchasingUnavailable", "NoProductsAvailable", "AppNotKnown"};
const char* const kPurchaseFailureNames[] = {
    "PurchasingUnavailable", "ExistingPurchasePending", "ProductUnavailable",   "SignatureInvalid",
    "UserCancelled",         "PaymentDeclined",         "DuplicateTransaction", "Unknown",
};

template <size_t N>
const char* NameOf(const char* const (&names)[N], size_t i) {
    return i < N ? names[i] : names[N - 1];
}

[[noreturn]] void Fail(const std::string& key, const char* what) {
    throw SimError("sim: \"" + key + "\" must be " + what);
}

const json* Member(const json& obj, const char* key, const std::string& path) {
    if (!obj.is_object()) Fail(path, "an object");
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return nullptr;
    return &*it;
}

void ReadString(const json& obj, const char* key, const std::string& path, std::string& out) {
    if (auto* v = Member(obj, key, path)) {
        if (!v->is_string()) Fail(path + "." + key, "a text");
        out = v->get<std::string>();
    }
}

void ReadBool(const json& obj, const char* key, const std::string& path, bool& out) {
    if (auto* v = Member(obj, key, path)) {
        if (!v->is_boolean()) Fail(path + "." + key, "true or false");
        out = v->get<bool>();
    }
}

void ReadFrames(const json& obj, const char* key, const std::string& path, int& out) {
    if (auto* v = Member(obj, key, path)) {
        if (!v->is_number_integer() || v->get<long long>() < 1 || v->get<long long>() > 1000000)
            Fail(path + "." + key, "a whole number from 1");
        out = v->get<int>();
    }
}

// A string as it stands, anything else as its JSON text.
std::string TextOf(const json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

// A text that may be left out: unset unless given.
void ReadOptionalString(const json& obj, const char* key, const std::string& path, std::optional<std::string>& out) {
    if (!Member(obj, key, path)) return;
    out.emplace();
    ReadString(obj, key, path, *out);
}

JavaAnswer ReadAnswer(const json& obj, const std::string& path, JavaAnswer out) {
    ReadFrames(obj, "frames", path, out.frames);
    if (auto* a = Member(obj, "answer", path)) out.text = TextOf(*a);
    return out;
}

// The answer at `key`, when given, over `out`.
void ReadAnswerAt(const json& obj, const char* key, const std::string& path, JavaAnswer& out) {
    if (auto* a = Member(obj, key, path)) out = ReadAnswer(*a, path + "." + key, out);
}

// The answers listed at `key`, when given, after those in `out`.
void ReadAnswerList(const json& obj, const char* key, const std::string& path, std::vector<JavaAnswer>& out) {
    auto* list = Member(obj, key, path);
    if (!list) return;
    if (!list->is_array()) Fail(path + "." + key, "a list of answers");
    for (const auto& a : *list) out.push_back(ReadAnswer(a, path + "." + key + "[]", JavaAnswer{}));
}

template <class E, size_t N>
E ReadChoice(const json& obj, const char* key, const std::string& path, const char* const (&names)[N], E fallback) {
    std::string text;
    ReadString(obj, key, path, text);
    if (text.empty()) return fallback;
    for (size_t i = 0; i < N; ++i)
        if (text == names[i]) return static_cast<E>(i);
    Fail(path + "." + key, "one of the documented names");
}

}  // namespace

const char* DependencyStatusName(DependencyStatus status) { return NameOf(kStatusNames, size_t(status)); }
const char* StoreKindName(StoreKind kind) { return NameOf(kStoreNames, size_t(kind)); }
const char* ProductTypeName(ProductType type) { return NameOf(kProductTypeNames, size_t(type)); }
const char* InitializationFailureReasonName(InitializationFailureReason reason) {
    return NameOf(kInitFailureNames, size_t(reason));
}
const char* PurchaseFailureReasonName(PurchaseFailureReason reason) {
    return NameOf(kPurchaseFailureNames, size_t(reason));
}

namespace {

const json& ObjectMember(const json& obj, const std::string& path) {
    if (!obj.is_object()) Fail(path, "an object");
    return obj;
}

// One reader per section of the document, and per part of the larger ones. Each is given the
// section's value (never null) and fills the defaults it finds there.

std::string ReadReachability(const json& value) {
    static const char* const names[] = {"none", "carrier", "lan"};
    std::string r = value.is_string() ? value.get<std::string>() : "";
    if (std::find(std::begin(names), std::end(names), r) == std::end(names))
        Fail("reachability", "\"none\", \"carrier\" or \"lan\"");
    return r;
}

void ReadFirebase(const json& f, SimConfig::Firebase& out) {
    out.status = ReadChoice(f, "dependencyStatus", "firebase", kStatusNames, out.status);
    ReadFrames(f, "frames", "firebase", out.frames);
}

void ReadAppsFlyer(const json& a, SimConfig::AppsFlyer& out) {
    ReadString(a, "uid", "appsflyer", out.uid);
    if (auto* cd = Member(a, "conversionData", "appsflyer")) out.conversionData = TextOf(*cd);
    ReadFrames(a, "frames", "appsflyer", out.frames);
}

void ReadFacebook(const json& f, SimConfig::Facebook& out) {
    ReadBool(f, "initSucceeds", "facebook", out.initSucceeds);
    ReadFrames(f, "initFrames", "facebook", out.initFrames);
    if (auto* l = Member(f, "login", "facebook")) {
        static const char* const outcomes[] = {"success", "cancelled", "error"};
        out.login = ReadChoice(*l, "outcome", "facebook.login", outcomes, out.login);
        ReadString(*l, "userId", "facebook.login", out.userId);
        ReadString(*l, "token", "facebook.login", out.token);
        ReadString(*l, "error", "facebook.login", out.error);
        ReadFrames(*l, "frames", "facebook.login", out.loginFrames);
    }
}

void ReadCloudServices(const json& s, SimConfig::CloudServices& out) {
    ReadOptionalString(s, "startError", "cloudServices", out.startError);
    ReadBool(s, "succeeds", "cloudServices", out.succeeds);
}

void ReadMissingClasses(const json& m, std::set<std::string>& out) {
    if (!m.is_array()) Fail("java.missing", "a list of texts");
    for (const auto& name : m) {
        if (!name.is_string()) Fail("java.missing", "a list of texts");
        out.insert(name.get<std::string>());
    }
}

void ReadPlatformHelper(const json& p, SimConfig::Java& out) {
    ReadString(p, "deviceId", "java.platformHelper", out.deviceId);
    ReadString(p, "versionCode", "java.platformHelper", out.versionCode);
    ReadString(p, "versionName", "java.platformHelper", out.versionName);
    ReadBool(p, "notch", "java.platformHelper", out.notch);
}

void ReadGplus(const json& g, SimConfig::Java& out) {
    ReadBool(g, "signedIn", "java.gplus", out.gplusSignedIn);
    ReadAnswerAt(g, "login", "java.gplus", out.gplusLogin);
}

void ReadHuaweiPurchase(const json& h, SimConfig::Java::HuaweiPurchase& out) {
    const std::string path = "java.huaweiPurchase";
    ReadAnswerAt(h, "init", path, out.init);
    ReadAnswerAt(h, "productList", path, out.productList);
    ReadAnswerAt(h, "defaultPurchase", path, out.defaultPurchase);
    if (auto* p = Member(h, "purchases", path))
        for (const auto& [id, a] : ObjectMember(*p, path + ".purchases").items())
            out.purchases[id] = ReadAnswer(a, path + ".purchases." + id, out.defaultPurchase);
    ReadAnswerList(h, "unasked", path, out.unasked);
}

void ReadJava(const json& j, SimConfig::Java& out) {
    if (auto* m = Member(j, "missing", "java")) ReadMissingClasses(*m, out.missing);
    if (auto* p = Member(j, "platformHelper", "java")) ReadPlatformHelper(*p, out);
    if (auto* g = Member(j, "gplus", "java")) ReadGplus(*g, out);
    ReadAnswerList(j, "huawei", "java", out.huaweiAnswers);
    if (auto* h = Member(j, "huaweiPurchase", "java")) ReadHuaweiPurchase(*h, out.huaweiPurchase);
}

// A price is decimal text as the store shows it: digits with at most one point.
void ReadPrice(const json& obj, const std::string& path, std::string& out) {
    ReadString(obj, "price", path, out);
    bool point = false, digit = false;
    for (char c : out) {
        if (c == '.' && !point) point = true;
        else if (c >= '0' && c <= '9') digit = true;
        else Fail(path + ".price", "a decimal text such as \"0.99\"");
    }
    if (!digit) Fail(path + ".price", "a decimal text such as \"0.99\"");
}

SimConfig::Store::Product ReadProduct(const json& p) {
    const std::string path = "store.catalogue[]";
    SimConfig::Store::Product product;
    ReadString(p, "id", path, product.id);
    if (product.id.empty()) Fail(path + ".id", "a product id");
    product.type = ReadChoice(p, "type", path, kProductTypeNames, product.type);
    ReadBool(p, "enabled", path, product.enabled);
    ReadPrice(p, path, product.price);
    ReadString(p, "priceString", path, product.priceString);
    ReadString(p, "currency", path, product.currency);
    ReadString(p, "title", path, product.title);
    ReadString(p, "description", path, product.description);
    ReadString(p, "storeId", path, product.storeId);
    return product;
}

void ReadStoreInit(const json& i, SimConfig::Store& out) {
    ReadFrames(i, "frames", "store.init", out.initFrames);
    if (Member(i, "failure", "store.init"))
        out.initFailure = ReadChoice(i, "failure", "store.init", kInitFailureNames, InitializationFailureReason{});
    ReadOptionalString(i, "message", "store.init", out.initFailureMessage);
}

SimConfig::Store::Purchase ReadPurchase(const json& p, const std::string& path) {
    static const char* const outcomes[] = {"success", "failure", "deferred"};
    SimConfig::Store::Purchase purchase;
    purchase.outcome = ReadChoice(p, "outcome", path, outcomes, purchase.outcome);
    ReadFrames(p, "frames", path, purchase.frames);
    ReadString(p, "receipt", path, purchase.receipt);
    ReadString(p, "transactionId", path, purchase.transactionId);
    ReadOptionalString(p, "appleReceipt", path, purchase.appleReceipt);
    purchase.reason = ReadChoice(p, "reason", path, kPurchaseFailureNames, purchase.reason);
    ReadString(p, "errorCode", path, purchase.errorCode);
    ReadOptionalString(p, "description", path, purchase.description);
    return purchase;
}

void ReadStore(const json& s, SimConfig::Store& out) {
    std::string flavour;
    ReadString(s, "flavour", "store", flavour);
    if (!flavour.empty()) {
        if (flavour != "GooglePlay" && flavour != "HuaWei") Fail("store.flavour", "\"GooglePlay\" or \"HuaWei\"");
        out.flavour = flavour;
    }
    out.store = ReadChoice(s, "store", "store", kStoreNames, out.store);
    if (auto* c = Member(s, "catalogue", "store")) {
        if (!c->is_array()) Fail("store.catalogue", "a list of products");
        for (const auto& p : *c) out.catalogue.push_back(ReadProduct(p));
    }
    if (auto* i = Member(s, "init", "store")) ReadStoreInit(*i, out);
    if (auto* ps = Member(s, "purchases", "store"))
        for (const auto& [id, p] : ObjectMember(*ps, "store.purchases").items())
            out.purchases[id] = ReadPurchase(p, "store.purchases." + id);
    ReadString(s, "unconfirmedFile", "store", out.unconfirmedFile);
    if (out.unconfirmedFile.empty() || out.unconfirmedFile.find('/') != std::string::npos || out.unconfirmedFile == "..")
        Fail("store.unconfirmedFile", "a file name without folders");
}

void ReadApple(const json& a, SimConfig::Apple& out) {
    if (auto* s = Member(a, "supported", "appleSignIn")) {
        if (!s->is_boolean()) Fail("appleSignIn.supported", "true, false or null");
        out.supported = s->get<bool>();
    }
    static const char* const outcomes[] = {"success", "error"};
    out.outcome = ReadChoice(a, "outcome", "appleSignIn", outcomes, out.outcome);
    ReadString(a, "user", "appleSignIn", out.user);
    ReadString(a, "identityToken", "appleSignIn", out.identityToken);
    ReadString(a, "errorCode", "appleSignIn", out.errorCode);
    ReadString(a, "errorText", "appleSignIn", out.errorText);
    ReadFrames(a, "pumps", "appleSignIn", out.pumps);
}

}  // namespace

SimConfig SimConfig::FromJson(const json& doc) {
    if (!doc.is_object()) throw SimError("sim: the document must be a JSON object");
    SimConfig c;
    c.raw = doc;
    if (auto* v = Member(doc, "reachability", "")) c.reachability = ReadReachability(*v);
    if (auto* a = Member(doc, "analytics", "")) ReadString(*a, "file", "analytics", c.analyticsFile);
    if (auto* f = Member(doc, "firebase", "")) ReadFirebase(*f, c.firebase);
    if (auto* a = Member(doc, "appsflyer", "")) ReadAppsFlyer(*a, c.appsFlyer);
    if (auto* f = Member(doc, "facebook", "")) ReadFacebook(*f, c.facebook);
    if (auto* s = Member(doc, "cloudServices", "")) ReadCloudServices(*s, c.cloudServices);
    if (auto* j = Member(doc, "java", "")) ReadJava(*j, c.java);
    if (auto* s = Member(doc, "store", "")) ReadStore(*s, c.store);
    if (auto* a = Member(doc, "appleSignIn", "")) ReadApple(*a, c.apple);
    return c;
}

SimConfig SimConfig::FromText(const std::string& text) {
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) throw SimError("sim: not a JSON document");
    return FromJson(doc);
}

SimConfig SimConfig::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SimError("sim: cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return FromText(text.str());
}

}  // namespace Sdk
