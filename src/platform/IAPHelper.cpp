#include "platform/IAPHelper.h"

#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/AppConst.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "lua/Lua.h"
#include "platform/IAPManager.h"
#include "platform/IAPManagerHuaWei.h"
#include "platform/PlatformSettings.h"

namespace HostFramework {

namespace {

constexpr std::string_view kPayloadMarker = PlatformSettings::PurchasePayloadMarker;

bool HuaWei() { return AppConst::isHuaWeiPlatform(); }

// A script error may quote what it was given; the error log (and so the error reporter) gets the
// message with the receipt text cut out.
std::string WithoutSecret(std::string message, const std::string& secret) {
    // An empty text is found at every position, so the loop below would insert marks without end.
    if (secret.empty()) return message;
    const std::string mark = "<receipt, " + std::to_string(secret.size()) + " characters>";
    // The search resumes behind the inserted mark, so the mark itself is not scanned. With the
    // secret abc, "bad abc!" becomes "bad <receipt, 3 characters>!".
    for (size_t at = message.find(secret); at != std::string::npos; at = message.find(secret, at + mark.size()))
        message.replace(at, secret.size(), mark);
    return message;
}

void HandOver(const IAPHelper::TextCallback& fn, const std::string& text, const std::string& secret) {
    if (!fn) return;
    Engine::Guard([&] {
        try {
            fn(text);
        } catch (const std::exception& e) {
            // Two passes, because the text handed over may be built from the receipt and differ
            // from it, as on iOS. Throwing again inside the guard means that the guard sees only
            // the shortened message.
            throw std::runtime_error(WithoutSecret(WithoutSecret(e.what(), text), secret));
        }
    });
}

IAPManager& StoreListener(const char* operation) {
    // Throws instead of returning null, so callers can use the reference directly; the operation
    // name only serves the message.
    if (!IAPHelper::_IAPManager)
        throw std::logic_error(std::string("IAPHelper.") + operation + ": the store is not set up; call IAPHelper.Init first");
    return *IAPHelper::_IAPManager;
}

std::vector<std::string> ProductIds(const std::string& jsonStr) {
    // With exceptions turned off, bad JSON yields a discarded value. That is not an array, so it
    // ends in the same error as any other wrong input.
    auto doc = nlohmann::json::parse(jsonStr, nullptr, false);
    std::vector<std::string> ids;
    if (doc.is_array())
        for (const auto& id : doc)
            if (id.is_string()) ids.push_back(id.get<std::string>());
    // Comparing the counts catches entries that are not texts: ["a", 5] gives one id for two
    // elements and throws. An empty array passes and gives no ids.
    if (!doc.is_array() || ids.size() != doc.size())
        throw Engine::ArgumentError("IAPHelper.InitPriceItems: the product list must be a JSON array of id texts");
    return ids;
}

}  // namespace

void IAPHelper::Init(Notify onInitializeFinished, TextCallback onPurchaseItemFinished, TextCallback onPurchaseItemFailed) {
    // The callbacks are stored before the store object is made, so they are in place when it
    // reports. A repeated Init replaces them but keeps an existing _IAPManager.
    _onInitializeFinished = std::move(onInitializeFinished);
    _onPurchaseItemFinished = std::move(onPurchaseItemFinished);
    _onPurchaseItemFaild = std::move(onPurchaseItemFailed);
    if (HuaWei()) {
        // The Java helper's answers go to the singleton's object, so it must exist before they come.
        IAPManagerHuaWei::GetInstance();
        return;
    }
    if (!_IAPManager) _IAPManager = std::make_shared<IAPManager>();
}

void IAPHelper::InitPriceItems(const std::string& jsonStr) {
    if (HuaWei()) {
        if (auto* m = IAPManagerHuaWei::GetInstance()) m->Init(jsonStr);
        return;
    }
    // The list is checked before the store, so a malformed list is reported as such even when Init
    // was never called.
    auto ids = ProductIds(jsonStr);
    StoreListener("InitPriceItems").Init(ids);
}

void IAPHelper::BuyItem(const std::string& productId, const std::string& developerPayload) {
    if (HuaWei()) {
        if (auto* m = IAPManagerHuaWei::GetInstance()) m->Purchase(productId, developerPayload);
        return;
    }
    StoreListener("BuyItem").Purchase(productId, developerPayload);
}

void IAPHelper::ConfirmPurchase(const std::string& productId) {
    // ConfirmPurchase and ConfirmHuaWeiPurchase each return silently on the other's platform, so a
    // script may call either one without checking.
    if (HuaWei()) return;
    auto& manager = StoreListener("ConfirmPurchase");
    // A missing store or controller throws, but a product id the store does not know is passed
    // over without a log line.
    if (!manager.HasController()) throw std::logic_error("IAPHelper.ConfirmPurchase: the store is not initialized yet");
    if (const auto* product = manager.GetProductItem(productId)) {
        Engine::Log::Warning("ConfirmPurchase id: " + product->definition.id);
        Engine::Log::Info("ConfirmPurchase price: " + product->metadata.localizedPriceString);
        manager.ConfirmPurcahse(productId);
    }
}

void IAPHelper::ConfirmHuaWeiPurchase(const std::string& jsonStr) {
    if (!HuaWei()) return;
    if (auto* m = IAPManagerHuaWei::GetInstance()) m->ConsumePurchase(jsonStr);
}

std::optional<std::string> IAPHelper::GetLocalPriceString(const std::string& productId) {
    if (HuaWei()) {
        auto* m = IAPManagerHuaWei::GetInstance();
        return m ? m->GetLocalizedPriceString(productId) : std::string();
    }
    // Unlike the purchase calls, a price query before Init does not throw: it gives nullopt, as an
    // unknown product does. On Huawei a missing instance gives an empty text instead.
    const Sdk::Product* product = _IAPManager ? _IAPManager->GetProductItem(productId) : nullptr;
    if (!product) return std::nullopt;
    return product->metadata.localizedPriceString;
}

std::string IAPHelper::GetStoreName() { return HuaWei() ? "HuaWei" : "GooglePlay"; }

void IAPHelper::OnInitialized() {
    if (_onInitializeFinished) Engine::Guard([] { _onInitializeFinished(); });
}

void IAPHelper::VerifyPurchaseAndroid(const Sdk::Product& product) {
    // The text handed over is itself the receipt, so it is also the part to cut from error
    // messages.
    HandOver(_onPurchaseItemFinished, product.receipt, product.receipt);
}

void IAPHelper::VerifyPurchaseHuaWei(const std::string& jsonStr) { HandOver(_onPurchaseItemFinished, jsonStr, jsonStr); }

std::string IAPHelper::IOSReceiptJson(const std::string& productId, const std::string& transactionId,
                                      const std::string& originalReceipt) {
    std::string receiptData, payload;
    // Splits at the first marker: what stands before it becomes receiptData and what follows
    // becomes payload. Without a marker both stay empty, while the product and transaction ids are
    // still filled in.
    auto at = originalReceipt.find(kPayloadMarker);
    if (at != std::string::npos) {
        receiptData = originalReceipt.substr(0, at);
        payload = originalReceipt.substr(at + kPayloadMarker.size());
    }
    nlohmann::ordered_json doc;
    doc["productId"] = productId;
    doc["transactionId"] = transactionId;
    doc["receiptData"] = receiptData;
    doc["payload"] = payload;
    return doc.dump();
}

void IAPHelper::VerifyPurchaseIOS(const Sdk::Product& product, const std::string& originalReceipt) {
    Engine::Log::Info("VerifyPurchaseIOS product.definition.id = " + product.definition.id);
    Engine::Log::Info("VerifyPurchaseIOS originalReceipt = length " + std::to_string(originalReceipt.size()));
    HandOver(_onPurchaseItemFinished, IOSReceiptJson(product.definition.id, product.transactionID, originalReceipt),
             originalReceipt);
}

void IAPHelper::PurchaseFailed(const std::string& errorMessage) {
    // No receipt is involved, so the secret is empty; the error message itself is still cut from
    // whatever the callback throws.
    HandOver(_onPurchaseItemFaild, errorMessage, {});
}

void IAPHelper::Reset() {
    // Until the next Init, StoreListener throws and late results find no callback and are ignored.
    // The Huawei singleton is left alone.
    _IAPManager.reset();
    _onInitializeFinished = nullptr;
    _onPurchaseItemFinished = nullptr;
    _onPurchaseItemFaild = nullptr;
}

namespace {

IAPHelper::Notify ScriptNotify(Lua::Function f) {
    // An absent script function must become an empty callback, because HandOver and OnInitialized
    // test for that. A lambda around it would look callable.
    if (!f) return nullptr;
    return [f] { f.Call(); };
}

IAPHelper::TextCallback ScriptText(Lua::Function f) {
    if (!f) return nullptr;
    return [f](const std::string& text) { f.Call(std::string_view(text)); };
}

Lua::Registration reg([] {
    // The methods that deliver results are not bound; scripts receive results only through the
    // callbacks they give to Init.
    Lua::StaticClass("HostFramework.IAPHelper")
        .Static("Init", [](Lua::Function onInit, Lua::Function onFinished, Lua::Function onFailed) {
            IAPHelper::Init(ScriptNotify(onInit), ScriptText(onFinished), ScriptText(onFailed));
        })
        .Static("InitPriceItems", &IAPHelper::InitPriceItems)
        .Static("BuyItem", &IAPHelper::BuyItem)
        .Static("ConfirmPurchase", &IAPHelper::ConfirmPurchase)
        .Static("ConfirmHuaWeiPurchase", &IAPHelper::ConfirmHuaWeiPurchase)
        .Static("GetLocalPriceString", &IAPHelper::GetLocalPriceString)
        .Static("GetStoreName", &IAPHelper::GetStoreName);
});

}  // namespace

}  // namespace HostFramework
