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

JavaAnswer ReadAnswer(const json& obj, const std::string& path, JavaAnswer out) {
    ReadFrames(obj, "frames", path, out.frames);
    if (auto* a = Member(obj, "answer", path)) out.text = a->is_string() ? a->get<std::string>() : a->dump();
    return out;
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

void ReadHuaweiPurchase(const json& h, SimConfig::Java::HuaweiPurchase& out) {
    const std::string path = "java.huaweiPurchase";
    if (auto* a = Member(h, "init", path)) out.init = ReadAnswer(*a, path + ".init", out.init);
    if (auto* a = Member(h, "productList", path)) out.productList = ReadAnswer(*a, path + ".productList", out.productList);
    if (auto* a = Member(h, "defaultPurchase", path))
        out.defaultPurchase = ReadAnswer(*a, path + ".defaultPurchase", out.defaultPurchase);
    if (auto* p = Member(h, "purchases", path))
        for (const auto& [id, a] : ObjectMember(*p, path + ".purchases").items())
            out.purchases[id] = ReadAnswer(a, path + ".purchases." + id, out.defaultPurchase);
    if (auto* u = Member(h, "unasked", path)) {
        if (!u->is_array()) Fail(path + ".unasked", "a list of answers");
        for (const auto& a : *u) out.unasked.push_back(ReadAnswer(a, path + ".unasked[]", JavaAnswer{}));
    }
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

void ReadStore(const json& s, SimConfig::Store& out) {
    using Store = SimConfig::Store;
    std::string flavour;
    ReadString(s, "flavour", "store", flavour);
    if (!flavour.empty()) {
        if (flavour != "GooglePlay" && flavour != "HuaWei") Fail("store.flavour", "\"GooglePlay\" or \"HuaWei\"");
        out.flavour = flavour;
    }
    out.store = ReadChoice(s, "store", "store", kStoreNames, out.store);
    if (auto* c = Member(s, "catalogue", "store")) {
        if (!c->is_array()) Fail("store.catalogue", "a list of products");
        for (const auto& p : *c) {
            const std::string path = "store.catalogue[]";
            Store::Product product;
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
            out.catalogue.push_back(std::move(product));
        }
    }
    if (auto* i = Member(s, "init", "store")) {
        ReadFrames(*i, "frames", "store.init", out.initFrames);
        if (Member(*i, "failure", "store.init"))
            out.initFailure = ReadChoice(*i, "failure", "store.init", kInitFailureNames, InitializationFailureReason{});
        if (Member(*i, "message", "store.init")) {
            out.initFailureMessage.emplace();
            ReadString(*i, "message", "store.init", *out.initFailureMessage);
        }
    }
    if (auto* ps = Member(s, "purchases", "store")) {
        static const char* const outcomes[] = {"success", "failure", "deferred"};
        for (const auto& [id, p] : ObjectMember(*ps, "store.purchases").items()) {
            const std::string path = "store.purchases." + id;
            Store::Purchase purchase;
            purchase.outcome = ReadChoice(p, "outcome", path, outcomes, purchase.outcome);
            ReadFrames(p, "frames", path, purchase.frames);
            ReadString(p, "receipt", path, purchase.receipt);
            ReadString(p, "transactionId", path, purchase.transactionId);
            if (Member(p, "appleReceipt", path)) {
                purchase.appleReceipt.emplace();
                ReadString(p, "appleReceipt", path, *purchase.appleReceipt);
            }
            purchase.reason = ReadChoice(p, "reason", path, kPurchaseFailureNames, purchase.reason);
            ReadString(p, "errorCode", path, purchase.errorCode);
            if (Member(p, "description", path)) {
                purchase.description.emplace();
                ReadString(p, "description", path, *purchase.description);
            }
            out.purchases[id] = std::move(purchase);
        }
    }
    ReadString(s, "unconfirmedFile", "store", out.unconfirmedFile);
    if (out.unconfirmedFile.empty() || out.unconfirmedFile.find('/') != std::string::npos || out.unconfirmedFile == "..")
        Fail("store.unconfirmedFile", "a file name without folders");
}

}  // namespace

SimConfig SimConfig::FromJson(const json& doc) {
    if (!doc.is_object()) throw SimError("sim: the document must be a JSON object");
    SimConfig c;
    c.raw = doc;

    if (auto* v = Member(doc, "reachability", "")) {
        static const char* const names[] = {"none", "carrier", "lan"};
        std::string r = v->is_string() ? v->get<std::string>() : "";
        if (std::find(std::begin(names), std::end(names), r) == std::end(names))
            Fail("reachability", "\"none\", \"carrier\" or \"lan\"");
        c.reachability = r;
    }
    if (auto* a = Member(doc, "analytics", "")) ReadString(*a, "file", "analytics", c.analyticsFile);

    if (auto* f = Member(doc, "firebase", "")) {
        c.firebase.status = ReadChoice(*f, "dependencyStatus", "firebase", kStatusNames, c.firebase.status);
        ReadFrames(*f, "frames", "firebase", c.firebase.frames);
    }
    if (auto* a = Member(doc, "appsflyer", "")) {
        ReadString(*a, "uid", "appsflyer", c.appsFlyer.uid);
        if (auto* cd = Member(*a, "conversionData", "appsflyer"))
            c.appsFlyer.conversionData = cd->is_string() ? cd->get<std::string>() : cd->dump();
        ReadFrames(*a, "frames", "appsflyer", c.appsFlyer.frames);
    }
    if (auto* f = Member(doc, "facebook", "")) {
        ReadBool(*f, "initSucceeds", "facebook", c.facebook.initSucceeds);
        ReadFrames(*f, "initFrames", "facebook", c.facebook.initFrames);
        if (auto* l = Member(*f, "login", "facebook")) {
            static const char* const outcomes[] = {"success", "cancelled", "error"};
            c.facebook.login = ReadChoice(*l, "outcome", "facebook.login", outcomes, c.facebook.login);
            ReadString(*l, "userId", "facebook.login", c.facebook.userId);
            ReadString(*l, "token", "facebook.login", c.facebook.token);
            ReadString(*l, "error", "facebook.login", c.facebook.error);
            ReadFrames(*l, "frames", "facebook.login", c.facebook.loginFrames);
        }
    }
    if (auto* s = Member(doc, "cloudServices", "")) {
        std::string err;
        ReadString(*s, "startError", "cloudServices", err);
        if (Member(*s, "startError", "cloudServices")) c.cloudServices.startError = err;
        ReadBool(*s, "succeeds", "cloudServices", c.cloudServices.succeeds);
    }
    if (auto* j = Member(doc, "java", "")) {
        if (auto* m = Member(*j, "missing", "java")) {
            if (!m->is_array()) Fail("java.missing", "a list of texts");
            for (const auto& name : *m) {
                if (!name.is_string()) Fail("java.missing", "a list of texts");
                c.java.missing.insert(name.get<std::string>());
            }
        }
        if (auto* p = Member(*j, "platformHelper", "java")) {
            ReadString(*p, "deviceId", "java.platformHelper", c.java.deviceId);
            ReadString(*p, "versionCode", "java.platformHelper", c.java.versionCode);
            ReadString(*p, "versionName", "java.platformHelper", c.java.versionName);
            ReadBool(*p, "notch", "java.platformHelper", c.java.notch);
        }
        if (auto* g = Member(*j, "gplus", "java")) {
            ReadBool(*g, "signedIn", "java.gplus", c.java.gplusSignedIn);
            if (auto* l = Member(*g, "login", "java.gplus")) c.java.gplusLogin = ReadAnswer(*l, "java.gplus.login", c.java.gplusLogin);
        }
        if (auto* h = Member(*j, "huawei", "java")) {
            if (!h->is_array()) Fail("java.huawei", "a list of answers");
            for (const auto& a : *h) c.java.huaweiAnswers.push_back(ReadAnswer(a, "java.huawei[]", JavaAnswer{}));
        }
        if (auto* h = Member(*j, "huaweiPurchase", "java")) ReadHuaweiPurchase(*h, c.java.huaweiPurchase);
    }
    if (auto* s = Member(doc, "store", "")) ReadStore(*s, c.store);
    if (auto* a = Member(doc, "appleSignIn", "")) {
        if (auto* s = Member(*a, "supported", "appleSignIn")) {
            if (!s->is_boolean()) Fail("appleSignIn.supported", "true, false or null");
            c.apple.supported = s->get<bool>();
        }
        static const char* const outcomes[] = {"success", "error"};
        c.apple.outcome = ReadChoice(*a, "outcome", "appleSignIn", outcomes, c.apple.outcome);
        ReadString(*a, "user", "appleSignIn", c.apple.user);
        ReadString(*a, "identityToken", "appleSignIn", c.apple.identityToken);
        ReadString(*a, "errorCode", "appleSignIn", c.apple.errorCode);
        ReadString(*a, "errorText", "appleSignIn", c.apple.errorText);
        ReadFrames(*a, "pumps", "appleSignIn", c.apple.pumps);
    }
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
