#include "platform/IAPManager.h"

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "platform/IAPHelper.h"
#include "sdk/Services.h"

namespace HostFramework {

namespace {

using Engine::Log;

Engine::Platform CurrentPlatform() { return Engine::GetApp().platform; }

// Receipts are secrets: the log gets their length only.
std::string LengthOf(const std::string& secret) { return "length " + std::to_string(secret.size()); }

}  // namespace

void IAPManager::Init(const std::vector<std::string>& productIdList) {
    // Only a successful answer sets m_IsInited, so after a failure this guard lets a new call
    // through.
    if (m_IsInited || m_InitInProgress) return;
    auto& module = Sdk::Services::Get().store();
    Sdk::ConfigurationBuilder builder;
    // Reset on each attempt, because every later store-specific branch reads this flag; it stays
    // false on all platforms but Android.
    m_IsGooglePlayStoreSelected = false;
    if (CurrentPlatform() == Engine::Platform::Android) {
        m_IsGooglePlayStoreSelected = module.appStore() == Sdk::StoreKind::GooglePlay;
        if (m_IsGooglePlayStoreSelected) {
            m_GooglePlayConfiguration = &module.googlePlay();
            // The listener holds a weak pointer, so the configuration neither keeps this manager
            // alive nor calls into a destroyed one.
            std::weak_ptr<IAPManager> self = weak_from_this();
            m_GooglePlayConfiguration->SetDeferredPurchaseListener([self](const Sdk::Product& p) {
                if (auto m = self.lock()) m->OnDeferred(p);
            });
        }
    }
    for (const auto& id : productIdList) builder.AddProduct(id, Sdk::ProductType::Consumable);
    // Set before Initialize: an answer delivered inside that call clears the flag, and setting it
    // afterwards would leave it stuck at true and block later calls.
    m_InitInProgress = true;
    module.Initialize(weak_from_this(), builder);
}

void IAPManager::OnInitialized(Sdk::IStoreController& controller, Sdk::IExtensionProvider& extensions) {
    m_Controller = &controller;
    if (!m_IsGooglePlayStoreSelected) {
        m_AppleExtensions = &extensions.apple();
        m_TransactionHistoryExtensions = &extensions.transactionHistory();
        std::weak_ptr<IAPManager> self = weak_from_this();
        m_AppleExtensions->RegisterPurchaseDeferredListener([self](const Sdk::Product& p) {
            if (auto m = self.lock()) m->OnDeferred(p);
        });
    }
    LogAvailableItems();
    LogProductDefinitions();
    // The initialisation counts as running until the scripts' init function is done: an
    // InitPriceItems from inside it finds the store ready, as it would right after.
    IAPHelper::OnInitialized();
    m_IsInited = true;
    m_InitInProgress = false;
}

// Uses m_Controller without a null check, so call it only once OnInitialized has stored the
// controller.
void IAPManager::LogAvailableItems() const {
    Log::Info("Available items:");
    for (const auto* item : m_Controller->All()) {
        if (!item->availableToPurchase) continue;
        const auto& m = item->metadata;
        Log::Info(m.localizedTitle + " - " + m.localizedDescription + " - " + m.isoCurrencyCode + " - " + m.localizedPrice +
                  " - " + m.localizedPriceString + " - " + item->transactionID + " - receipt " + LengthOf(item->receipt) +
                  " - " + item->definition.storeSpecificId);
    }
}

void IAPManager::LogProductDefinitions() const {
    if (!m_Controller) return;
    for (const auto* item : m_Controller->All()) {
        const auto& d = item->definition;
        Log::Info("id: " + d.id + "\nstore-specific id: " + d.storeSpecificId + "\ntype: " + Sdk::ProductTypeName(d.type) +
                  "\nenabled: " + (d.enabled ? "enabled" : "disabled") + "\n");
    }
}

// Forwards an empty message, which the other overload takes as "no details" and does not log.
void IAPManager::OnInitializeFailed(Sdk::InitializationFailureReason error) { OnInitializeFailed(error, std::string()); }

void IAPManager::OnInitializeFailed(Sdk::InitializationFailureReason error, const std::string& message) {
    m_InitInProgress = false;  // a later InitPriceItems may try again
    Log::Warning(std::string("Billing failed to initialize! ") + Sdk::InitializationFailureReasonName(error));
    if (!message.empty()) Log::Warning(message);
    switch (error) {
        case Sdk::InitializationFailureReason::PurchasingUnavailable: Log::Info("Billing disabled!"); break;
        case Sdk::InitializationFailureReason::NoProductsAvailable: Log::Info("No products available for purchase!"); break;
        case Sdk::InitializationFailureReason::AppNotKnown:
            Log::Warning("Is your App correctly uploaded on the relevant publisher console?");
            break;
    }
}

// Each refusal below only logs and returns: no script function is called and m_PurchaseInProgress
// is left as it was.
void IAPManager::Purchase(const std::string& productID, const std::string& developerPayload) {
    Log::Info("Purchase productID = " + productID);
    Log::Info("Purchase developerPayload = " + developerPayload);
    if (m_PurchaseInProgress) {
        Log::Info("Please wait, purchase in progress");
        return;
    }
    if (!m_Controller) {
        Log::Warning("Purchasing is not initialized");
        return;
    }
    const Sdk::Product* product = GetProductItem(productID);
    if (!product) {
        Log::Warning("No product has id " + productID);
        return;
    }
    if (m_IsGooglePlayStoreSelected) {
        Log::Info("SetObfuscatedAccountId = " + developerPayload);
        // The payload is put into the Google Play configuration before InitiatePurchase, so that
        // it is in place when the purchase starts.
        m_GooglePlayConfiguration->SetObfuscatedAccountId(developerPayload);
    }
    // Raised before the store call, so that a result delivered inside InitiatePurchase can lower
    // it again; the other order would refuse every later purchase.
    m_PurchaseInProgress = true;
    m_Controller->InitiatePurchase(*product, developerPayload);
}

// Returns null until OnInitialized has stored a controller; callers must also be ready for null
// when the id is unknown.
const Sdk::Product* IAPManager::GetProductItem(const std::string& productID) const {
    return m_Controller ? m_Controller->WithID(productID) : nullptr;
}

// Lowers the in-progress flag before handing over the receipt, so a script may start its next
// purchase from within the verification function.
Sdk::PurchaseProcessingResult IAPManager::ProcessPurchase(const Sdk::Product& product) {
    Log::Warning("Purchase OK: " + product.definition.id);
    Log::Warning("Receipt: " + LengthOf(product.receipt));
    Log::Warning("TransactionID: " + product.transactionID);
    m_LastTransactionID = product.transactionID;
    m_PurchaseInProgress = false;
    switch (CurrentPlatform()) {
        case Engine::Platform::IPhone:
            // Without the Apple extension the original receipt is passed as empty text.
            IAPHelper::VerifyPurchaseIOS(product, m_AppleExtensions ? m_AppleExtensions->GetTransactionReceiptForProduct(product) : "");
            break;
        case Engine::Platform::Android: IAPHelper::VerifyPurchaseAndroid(product); break;
        default: break;
    }
    // Pending leaves the purchase open with the store, on platforms that handed nothing to the
    // scripts as well; ConfirmPurcahse is what closes it.
    return Sdk::PurchaseProcessingResult::Pending;
}

void IAPManager::OnPurchaseFailed(const Sdk::Product& item, Sdk::PurchaseFailureReason reason) {
    Log::Info("Purchase failed: " + item.definition.id);
    Log::Warning("Purchase Item Failed!!id:" + item.definition.id + " Reasion:" + Sdk::PurchaseFailureReasonName(reason));
    // Cleared ahead of the Google Play return, so a new purchase is possible after a failure on
    // any store.
    m_PurchaseInProgress = false;
    if (m_IsGooglePlayStoreSelected) return;
    // Without a failure description the scripts get the reason's name.
    std::string message = Sdk::PurchaseFailureReasonName(reason);
    if (m_TransactionHistoryExtensions) {
        Log::Info("Store specific error code: " + m_TransactionHistoryExtensions->GetLastStoreSpecificPurchaseErrorCode());
        if (auto description = m_TransactionHistoryExtensions->GetLastPurchaseFailureDescription()) {
            Log::Info("Purchase failure description message: " + description->message);
            // The store's own description replaces the reason's name as the text the scripts
            // receive.
            message = description->message;
        }
    }
    IAPHelper::PurchaseFailed(message);
}

void IAPManager::OnDeferred(const Sdk::Product& item) { Log::Info("Purchase deferred: " + item.definition.id); }

void IAPManager::ConfirmPurcahse(const std::string& productID) {
    // A product is only found through a controller, so a non-null result also proves m_Controller
    // is set; an unknown id does nothing.
    if (const auto* product = GetProductItem(productID)) m_Controller->ConfirmPendingPurchase(*product);
}

}  // namespace HostFramework
