#pragma once
// The purchasing service: a module that knows its store, a configuration of products by id, and an
// initialisation answered later to a store listener, which then gets the store controller (products,
// purchases, confirmations) and the store extensions. Every answer runs on the main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sdk/FrameQueue.h"
#include "sdk/SimConfig.h"

namespace Sdk {

struct ProductDefinition {
    std::string id;
    std::string storeSpecificId;
    ProductType type = ProductType::Consumable;
    bool enabled = true;
};

struct ProductMetadata {
    std::string localizedTitle;
    std::string localizedDescription;
    std::string localizedPrice;  // decimal text, as the store gives it
    std::string localizedPriceString;
    std::string isoCurrencyCode;
};

struct Product {
    ProductDefinition definition;
    ProductMetadata metadata;
    bool availableToPurchase = false;
    std::string transactionID;  // of the purchase being handed over
    std::string receipt;
    bool hasReceipt() const { return !receipt.empty(); }
};

struct PurchaseFailureDescription {
    std::string productId;
    PurchaseFailureReason reason = PurchaseFailureReason::Unknown;
    std::string message;
};

enum class PurchaseProcessingResult { Complete, Pending };

using DeferredListener = std::function<void(const Product&)>;

class IStoreController {
public:
    virtual ~IStoreController() = default;
    virtual const Product* WithID(std::string_view id) const = 0;
    virtual std::vector<const Product*> All() const = 0;
    virtual void InitiatePurchase(const Product& product, const std::string& payload) = 0;
    virtual void ConfirmPendingPurchase(const Product& product) = 0;
};

class IAppleExtensions {
public:
    virtual ~IAppleExtensions() = default;
    virtual void RegisterPurchaseDeferredListener(DeferredListener listener) = 0;
    virtual std::string GetTransactionReceiptForProduct(const Product& product) const = 0;
};

class ITransactionHistoryExtensions {
public:
    virtual ~ITransactionHistoryExtensions() = default;
    virtual std::string GetLastStoreSpecificPurchaseErrorCode() const = 0;
    virtual std::optional<PurchaseFailureDescription> GetLastPurchaseFailureDescription() const = 0;
};

class IExtensionProvider {
public:
    virtual ~IExtensionProvider() = default;
    virtual IAppleExtensions& apple() = 0;
    virtual ITransactionHistoryExtensions& transactionHistory() = 0;
};

class IGooglePlayConfiguration {
public:
    virtual ~IGooglePlayConfiguration() = default;
    virtual void SetDeferredPurchaseListener(DeferredListener listener) = 0;
    virtual void SetObfuscatedAccountId(const std::string& id) = 0;
};

class IStoreListener {
public:
    virtual ~IStoreListener() = default;
    virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason, const std::string& message) = 0;
    virtual PurchaseProcessingResult ProcessPurchase(const Product& purchasedProduct) = 0;
    virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
    virtual void OnInitialized(IStoreController& controller, IExtensionProvider& extensions) = 0;
};

struct ConfigurationBuilder {
    std::vector<std::pair<std::string, ProductType>> products;
    void AddProduct(std::string id, ProductType type) { products.emplace_back(std::move(id), type); }
};

// The standard purchasing module.
class IStore {
public:
    virtual ~IStore() = default;
    virtual StoreKind appStore() const = 0;
    virtual IGooglePlayConfiguration& googlePlay() = 0;
    // The listener is held weakly: a listener that goes away gets no answer.
    virtual void Initialize(std::weak_ptr<IStoreListener> listener, const ConfigurationBuilder& builder) = 0;
};

// The stand-in answers from the sim configuration. Purchases the listener leaves pending are kept,
// without their receipts, in a file of the settings folder and handed over again after the next
// initialisation; their receipts come from the configuration again.
class StoreSim : public IStore,
                 public IStoreController,
                 public IExtensionProvider,
                 public IAppleExtensions,
                 public ITransactionHistoryExtensions,
                 public IGooglePlayConfiguration {
public:
    static constexpr std::string_view kPayloadMarker = "[developerPayload]";

    StoreSim(FrameQueue& frames, SimConfig::Store config) : frames_(frames), config_(std::move(config)) {}
    ~StoreSim() override { *alive_ = false; }

    // IStore
    StoreKind appStore() const override { return config_.store; }
    IGooglePlayConfiguration& googlePlay() override { return *this; }
    void Initialize(std::weak_ptr<IStoreListener> listener, const ConfigurationBuilder& builder) override;

    // IStoreController
    const Product* WithID(std::string_view id) const override;
    std::vector<const Product*> All() const override;
    void InitiatePurchase(const Product& product, const std::string& payload) override;
    void ConfirmPendingPurchase(const Product& product) override;

    // IExtensionProvider
    IAppleExtensions& apple() override { return *this; }
    ITransactionHistoryExtensions& transactionHistory() override { return *this; }

    // IAppleExtensions
    void RegisterPurchaseDeferredListener(DeferredListener listener) override { appleDeferred_ = std::move(listener); }
    std::string GetTransactionReceiptForProduct(const Product& product) const override;

    // ITransactionHistoryExtensions
    std::string GetLastStoreSpecificPurchaseErrorCode() const override { return lastErrorCode_; }
    std::optional<PurchaseFailureDescription> GetLastPurchaseFailureDescription() const override { return lastFailure_; }

    // IGooglePlayConfiguration
    void SetDeferredPurchaseListener(DeferredListener listener) override { googleDeferred_ = std::move(listener); }
    void SetObfuscatedAccountId(const std::string& id) override { obfuscatedAccountId_ = id; }

    // What the stand-in was told (tests).
    struct Started {
        std::string productId;
        std::string payload;
    };
    int initializations() const { return initializations_; }
    const ConfigurationBuilder& lastConfiguration() const { return builder_; }
    const std::vector<Started>& purchasesStarted() const { return started_; }
    const std::string& obfuscatedAccountId() const { return obfuscatedAccountId_; }
    // Product ids of the purchases still pending, oldest first.
    std::vector<std::string> Unconfirmed() const;
    std::string UnconfirmedPath() const;

private:
    struct Pending {
        std::string productId;
        std::string transactionId;
        std::string payload;
    };
    void Answer(const std::vector<Pending>& unconfirmed);
    Product* Find(std::string_view id);
    const SimConfig::Store::Purchase& OutcomeFor(const std::string& productId) const;
    std::string ReceiptOf(const Pending& purchase) const;
    void Succeed(const Pending& purchase);
    void Fail(const std::string& productId, PurchaseFailureReason reason, const std::string& errorCode,
              const std::optional<std::string>& description);
    void Defer(const std::string& productId);
    bool IsUnconfirmed(std::string_view productId) const;
    std::vector<Pending> LoadUnconfirmed() const;
    void SaveUnconfirmed() const;

    FrameQueue& frames_;
    SimConfig::Store config_;
    std::weak_ptr<IStoreListener> listener_;
    ConfigurationBuilder builder_;
    std::vector<Product> products_;
    std::vector<Pending> unconfirmed_;
    std::vector<Started> started_;
    DeferredListener appleDeferred_, googleDeferred_;
    std::string obfuscatedAccountId_;
    std::string lastErrorCode_;
    std::optional<PurchaseFailureDescription> lastFailure_;
    int initializations_ = 0;
    int transactions_ = 0;
    // Answers posted to the frame queue check this, so a stand-in that was replaced answers nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Sdk
