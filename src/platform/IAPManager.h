#pragma once
// The listener of the purchasing service (Google Play on Android, the App Store on Apple platforms).
// Every product is a consumable, one purchase is in flight at a time, and every purchase stays
// pending with the store until the scripts confirm it. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "sdk/Store.h"

namespace HostFramework {

class IAPManager : public Sdk::IStoreListener, public std::enable_shared_from_this<IAPManager> {
public:
    // Starts the store's initialisation with these product ids; nothing once initialised, and
    // nothing while an initialisation is running.
    void Init(const std::vector<std::string>& productIdList);
    void Purchase(const std::string& productID, const std::string& developerPayload);
    const Sdk::Product* GetProductItem(const std::string& productID) const;
    void ConfirmPurcahse(const std::string& productID);
    void LogProductDefinitions() const;
    void OnDeferred(const Sdk::Product& item);

    void OnInitializeFailed(Sdk::InitializationFailureReason error) override;
    void OnInitializeFailed(Sdk::InitializationFailureReason error, const std::string& message) override;
    Sdk::PurchaseProcessingResult ProcessPurchase(const Sdk::Product& purchasedProduct) override;
    void OnPurchaseFailed(const Sdk::Product& item, Sdk::PurchaseFailureReason reason) override;
    void OnInitialized(Sdk::IStoreController& controller, Sdk::IExtensionProvider& extensions) override;

    // The service has answered: products can be looked up (also inside the scripts' init function).
    bool HasController() const { return m_Controller != nullptr; }

private:
    void LogAvailableItems() const;

    Sdk::IStoreController* m_Controller = nullptr;
    Sdk::IAppleExtensions* m_AppleExtensions = nullptr;
    Sdk::ITransactionHistoryExtensions* m_TransactionHistoryExtensions = nullptr;
    Sdk::IGooglePlayConfiguration* m_GooglePlayConfiguration = nullptr;
    std::string m_LastTransactionID;
    bool m_IsInited = false;
    bool m_InitInProgress = false;  // a second start before the answer would answer twice
    bool m_PurchaseInProgress = false;
    bool m_IsGooglePlayStoreSelected = false;
};

}  // namespace HostFramework
