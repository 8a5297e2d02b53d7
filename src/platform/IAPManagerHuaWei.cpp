#include "platform/IAPManagerHuaWei.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "platform/IAPHelper.h"
#include "platform/ProductInfo.h"
#include "sdk/Java.h"
#include "sdk/Services.h"

namespace {

using Engine::Log;

const char* const kHelper = "com.zarvo.HuaWeiPurchaseHelper";
constexpr int32_t kNeedLogin = 60050;

void CallHelper(const char* method, const Sdk::JavaEnv::Args& args) {
    Sdk::JavaClass cls(Sdk::Services::Get().java(), kHelper);
    cls.CallStatic(method, args);
}

// The answer's "errorCode", or nothing when the text is not an object with an integer code.
std::optional<int32_t> ErrorCode(const nlohmann::json& doc) {
    // Text that failed to parse arrives here as a discarded value, which is not an object and so
    // gives nothing. {"errorCode":60050} gives 60050, but {"errorCode":"0"} gives nothing because
    // the code is text.
    if (!doc.is_object()) return std::nullopt;
    auto it = doc.find("errorCode");
    if (it == doc.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<int32_t>();
}

// Purchase results are secrets: the log gets their length only.
std::string PurchaseLogLine(const std::string& purchase) {
    return "onPurchaseCallback： length " + std::to_string(purchase.size());
}

}  // namespace

void IAPManagerHuaWei::Init(const std::string& productsStr) {
    _inInit = true;
    // Set before the queue is drained, so a result arriving during the hand-over goes straight to
    // the scripts instead of into the queue.
    _luaReady = true;
    // The loop works on a local copy, so nothing that happens inside a script call can change the
    // vector being walked. The clear is needed because a moved-from vector has no guaranteed
    // content.
    auto queued = std::move(_itemsToVerifyOnline);
    _itemsToVerifyOnline.clear();
    for (const auto& purchase : queued) HandToScripts(purchase);
    Log::Info("IAPManagerHuaWei InitList");
    CallHelper("initProductList", {productsStr});
}

void IAPManagerHuaWei::Purchase(const std::string& productID, const std::string& developerPayload) {
    Log::Info("IAPManagerHuaWei Purchase productID = " + productID);
    Log::Info("IAPManagerHuaWei Purchase developerPayload = " + developerPayload);
    CallHelper("purchaseItem", {productID, developerPayload});
}

void IAPManagerHuaWei::ConsumePurchase(const std::string& inAppPurchaseData) {
    Log::Info("IAPManagerHuaWei ConsumePurchase length " + std::to_string(inAppPurchaseData.size()));
    CallHelper("consumeOwnedPurchase", {inAppPurchaseData});
}

// An id that no product list has supplied yet gives empty text, not an error.
std::string IAPManagerHuaWei::GetLocalizedPriceString(const std::string& productID) const {
    auto it = _priceDic.find(productID);
    return it == _priceDic.end() ? std::string() : it->second;
}

void IAPManagerHuaWei::OnPuchaseInit(const std::string& jsonStr) {
    _inInit = false;
    Log::Info("onPuchaseInit： " + jsonStr);
    // The false argument turns off parse exceptions, so malformed text ends at the check below.
    auto code = ErrorCode(nlohmann::json::parse(jsonStr, nullptr, false));
    if (!code) return;
    if (*code != 0) {
        // Code 60050, for example, is stored here and also sets _needLogin; code 0 marks
        // purchasing as available instead.
        _purcahseErrorCode = *code;
        if (*code == kNeedLogin) _needLogin = true;
    } else {
        _purchaseAvalible = true;
        _purcahseErrorCode = 0;
    }
}

void IAPManagerHuaWei::OnLoadProductList(const std::string& jsonStr) {
    Log::Info("OnLoadProductList： " + jsonStr);
    auto doc = nlohmann::json::parse(jsonStr, nullptr, false);
    auto code = ErrorCode(doc);
    if (!code) return;
    auto list = doc.find("list");
    // Calling find on doc is fine here, as ErrorCode has already established that it is an object.
    if (*code == 0 && list != doc.end() && list->is_array()) {
        for (const auto& entry : *list) {
            auto product = HostFramework::ProductInfo::FromJson(entry);
            if (!product) {
                Log::Warning("OnLoadProductList: skipped a product without a productId or price");
                continue;
            }
            // Prices are merged: a repeated id takes the newest price, and ids absent from this
            // answer keep their old one.
            _priceDic[product->productId] = product->price;
        }
    }
    // Reached with any integer code, so a failed or empty list also reports readiness, just
    // without new prices. An answer without a readable code never gets here.
    HostFramework::IAPHelper::OnInitialized();
}

void IAPManagerHuaWei::OnPurchaseCallback(const std::string& jsonStr) {
    if (_luaReady)
        HandToScripts(jsonStr);
    else
        _itemsToVerifyOnline.push_back(jsonStr);
}

void IAPManagerHuaWei::HandToScripts(const std::string& purchase) {
    Log::Warning(PurchaseLogLine(purchase));
    HostFramework::IAPHelper::VerifyPurchaseHuaWei(purchase);
}

// The names must match exactly, spelling included, so renaming one here needs the same change in
// the sender. False means no handler took the message.
bool IAPManagerHuaWei::ReceiveMessage(std::string_view method, const std::string& text) {
    if (method == "OnPuchaseInit") OnPuchaseInit(text);
    else if (method == "OnLoadProductList") OnLoadProductList(text);
    else if (method == "OnPurchaseCallback") OnPurchaseCallback(text);
    else return false;
    return true;
}
