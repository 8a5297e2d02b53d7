#pragma once
// The scripts' only way to the store: three script functions, the product ids, purchases and their
// confirmations in; the store's readiness, each purchase's receipt and failure messages out. The
// back end follows the purchase flavour: the purchasing service, or the Huawei Java helper.
// Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Sdk {
struct Product;
}

namespace HostFramework {

class IAPManager;

class IAPHelper {
public:
    using Notify = std::function<void()>;
    using TextCallback = std::function<void(const std::string&)>;

    static inline std::shared_ptr<IAPManager> _IAPManager;
    static inline Notify _onInitializeFinished;
    static inline TextCallback _onPurchaseItemFinished;
    static inline TextCallback _onPurchaseItemFaild;

    // Any of the functions may be empty (not called).
    static void Init(Notify onInitializeFinished, TextCallback onPurchaseItemFinished, TextCallback onPurchaseItemFailed);
    // `jsonStr`: a JSON array of product id texts.
    static void InitPriceItems(const std::string& jsonStr);
    static void BuyItem(const std::string& productId, const std::string& developerPayload);
    static void ConfirmPurchase(const std::string& productId);
    static void ConfirmHuaWeiPurchase(const std::string& jsonStr);
    static std::optional<std::string> GetLocalPriceString(const std::string& productId);
    static std::string GetStoreName();

    // What the back ends hand to the scripts.
    static void OnInitialized();
    static void VerifyPurchaseAndroid(const Sdk::Product& product);
    static void VerifyPurchaseHuaWei(const std::string& jsonStr);
    static void VerifyPurchaseIOS(const Sdk::Product& product, const std::string& originalReceipt);
    static void PurchaseFailed(const std::string& errorMessage);

    // The "[developerPayload]" split of an App Store receipt, as the compact JSON the scripts get.
    static std::string IOSReceiptJson(const std::string& productId, const std::string& transactionId,
                                      const std::string& originalReceipt);

    // Forgets the store listener and the script functions (a new purchasing service was set up).
    static void Reset();
};

}  // namespace HostFramework
