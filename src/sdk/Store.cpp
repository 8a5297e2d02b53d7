#include "sdk/Store.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/util/SafeFile.h"

namespace Sdk {

namespace {
// Succeeds after one frame with a made-up transaction id and receipt. It has static lifetime
// because OutcomeFor returns it by reference.
const SimConfig::Store::Purchase kDefaultPurchase{};
}

void StoreSim::Initialize(std::weak_ptr<IStoreListener> listener, const ConfigurationBuilder& builder) {
    ++initializations_;
    listener_ = std::move(listener);
    builder_ = builder;
    // The step holds its own share of the flag, so it can still read it after the destructor has
    // set it to false, and then leaves this untouched.
    frames_.Post(config_.initFrames, [this, alive = alive_] {
        if (*alive) Answer(LoadUnconfirmed());
    });
}

// The initialisation's answer, then the purchases left pending by an earlier session.
void StoreSim::Answer(const std::vector<Pending>& unconfirmed) {
    auto listener = listener_.lock();
    if (!listener) return;
    if (config_.initFailure) {
        if (config_.initFailureMessage)
            listener->OnInitializeFailed(*config_.initFailure, *config_.initFailureMessage);
        else
            listener->OnInitializeFailed(*config_.initFailure);
        return;
    }
    products_.clear();
    for (const auto& [id, type] : builder_.products) {
        // A product id added twice keeps its first entry.
        if (Find(id)) continue;
        Product p;
        // A product the catalogue lacks stays in the list but not available, so buying it fails
        // with ProductUnavailable.
        p.definition = {id, id, type, true};
        auto it = std::find_if(config_.catalogue.begin(), config_.catalogue.end(), [&id = id](const auto& c) { return c.id == id; });
        if (it != config_.catalogue.end()) {
            // The catalogue's type replaces the one the game asked for.
            p.definition = {id, it->storeId.empty() ? id : it->storeId, it->type, it->enabled};
            p.metadata = {it->title, it->description, it->price, it->priceString, it->currency};
            p.availableToPurchase = true;
        }
        products_.push_back(std::move(p));
    }
    // Also true for an empty list, so a builder without products ends here.
    if (std::none_of(products_.begin(), products_.end(), [](const Product& p) { return p.availableToPurchase; })) {
        listener->OnInitializeFailed(InitializationFailureReason::NoProductsAvailable);
        return;
    }
    // Set before OnInitialized, since the listener may start or confirm purchases from inside that
    // call. Records of products not asked for this time are kept too, so the next save does not
    // drop them.
    unconfirmed_ = unconfirmed;
    transactions_ = static_cast<int>(unconfirmed_.size());
    listener->OnInitialized(*this, *this);
    // Walks the parameter, not unconfirmed_: Succeed can erase from the member through
    // ConfirmPendingPurchase, which would break the iteration.
    for (const auto& purchase : unconfirmed)
        if (Find(purchase.productId)) Succeed(purchase);
}

// The pointer leads into products_ and goes stale when Answer rebuilds that list.
Product* StoreSim::Find(std::string_view id) {
    auto it = std::find_if(products_.begin(), products_.end(), [&](const Product& p) { return p.definition.id == id; });
    return it == products_.end() ? nullptr : &*it;
}

const Product* StoreSim::WithID(std::string_view id) const { return const_cast<StoreSim*>(this)->Find(id); }

std::vector<const Product*> StoreSim::All() const {
    std::vector<const Product*> all;
    for (const auto& p : products_) all.push_back(&p);
    return all;
}

const SimConfig::Store::Purchase& StoreSim::OutcomeFor(const std::string& productId) const {
    auto it = config_.purchases.find(productId);
    return it == config_.purchases.end() ? kDefaultPurchase : it->second;
}

void StoreSim::InitiatePurchase(const Product& product, const std::string& payload) {
    const std::string id = product.definition.id;
    // Recorded before the checks, so refused attempts are listed as well.
    started_.push_back({id, payload});
    const auto& outcome = OutcomeFor(id);
    auto later = [this, alive = alive_](int frames, std::function<void()> step) {
        frames_.Post(frames, [alive, step = std::move(step)] {
            if (*alive) step();
        });
    };
    // Refusals here and below take one frame, whatever the configuration says for the product, and
    // never call the listener from inside this method.
    if (!Find(id) || !Find(id)->availableToPurchase) {
        later(1, [this, id] { Fail(id, PurchaseFailureReason::ProductUnavailable, "Unknown", std::nullopt); });
        return;
    }
    // A consumable that the game has not confirmed yet cannot be bought again.
    if (IsUnconfirmed(id)) {
        later(1, [this, id] { Fail(id, PurchaseFailureReason::ExistingPurchasePending, "Unknown", std::nullopt); });
        return;
    }
    switch (outcome.outcome) {
        case SimConfig::Store::Outcome::Success: {
            Pending purchase{id, outcome.transactionId, payload};
            // The id is fixed when the purchase starts, not when it settles. With two records
            // loaded at initialisation, the next one made for "gems" is sim-gems-3.
            if (purchase.transactionId.empty()) purchase.transactionId = "sim-" + id + "-" + std::to_string(++transactions_);
            later(outcome.frames, [this, purchase] {
                // Kept before the listener sees it, so a purchase is never lost between the two.
                unconfirmed_.push_back(purchase);
                SaveUnconfirmed();
                Succeed(purchase);
            });
            break;
        }
        case SimConfig::Store::Outcome::Failure:
            // Holding outcome by reference works because a Failure comes from an entry of
            // config_.purchases, which lives as long as this object.
            later(outcome.frames, [this, id, &outcome] { Fail(id, outcome.reason, outcome.errorCode, outcome.description); });
            break;
        case SimConfig::Store::Outcome::Deferred:
            later(outcome.frames, [this, id] { Defer(id); });
            break;
    }
}

std::string StoreSim::ReceiptOf(const Pending& purchase) const {
    const auto& outcome = OutcomeFor(purchase.productId);
    return outcome.receipt.empty() ? "sim-receipt-" + purchase.transactionId : outcome.receipt;
}

void StoreSim::Succeed(const Pending& purchase) {
    auto listener = listener_.lock();
    Product* p = Find(purchase.productId);
    // Without a listener or product the record stays in unconfirmed_, to be handed over after a
    // later initialisation.
    if (!listener || !p) return;
    p->transactionID = purchase.transactionId;
    p->receipt = ReceiptOf(purchase);
    // On Pending the record remains until the game calls ConfirmPendingPurchase itself.
    if (listener->ProcessPurchase(*p) == PurchaseProcessingResult::Complete) ConfirmPendingPurchase(*p);
}

void StoreSim::Fail(const std::string& productId, PurchaseFailureReason reason, const std::string& errorCode,
                    const std::optional<std::string>& description) {
    // The error code and description are stored before the listener is called, so it can query
    // them from OnPurchaseFailed. The reset keeps an earlier failure's description from showing up
    // for this one.
    lastErrorCode_ = errorCode;
    lastFailure_.reset();
    if (description) lastFailure_ = PurchaseFailureDescription{productId, reason, *description};
    auto listener = listener_.lock();
    if (!listener) return;
    Product unknown;
    unknown.definition.id = unknown.definition.storeSpecificId = productId;
    const Product* p = Find(productId);
    listener->OnPurchaseFailed(p ? *p : unknown, reason);
}

// Leaves no unconfirmed record, so a deferred product can be bought again.
void StoreSim::Defer(const std::string& productId) {
    const Product* p = Find(productId);
    const auto& listener = config_.store == StoreKind::GooglePlay ? googleDeferred_ : appleDeferred_;
    if (p && listener) listener(*p);
}

std::string StoreSim::GetTransactionReceiptForProduct(const Product& product) const {
    const auto& outcome = OutcomeFor(product.definition.id);
    if (outcome.appleReceipt) return *outcome.appleReceipt;
    // The payload is found through the pending record, so ask before confirming: transaction
    // sim-gems-1 with payload "abc" gives sim-receipt-sim-gems-1[developerPayload]abc, but after
    // confirmation the text ends at the marker.
    auto it = std::find_if(unconfirmed_.begin(), unconfirmed_.end(),
                           [&](const Pending& p) { return p.transactionId == product.transactionID; });
    const std::string payload = it == unconfirmed_.end() ? "" : it->payload;
    return product.receipt + std::string(kPayloadMarker) + payload;
}

void StoreSim::ConfirmPendingPurchase(const Product& product) {
    // Matches by product id and removes the oldest record; with none left, nothing is written.
    auto it = std::find_if(unconfirmed_.begin(), unconfirmed_.end(),
                           [&](const Pending& p) { return p.productId == product.definition.id; });
    if (it == unconfirmed_.end()) return;
    unconfirmed_.erase(it);
    SaveUnconfirmed();
}

bool StoreSim::IsUnconfirmed(std::string_view productId) const {
    return std::any_of(unconfirmed_.begin(), unconfirmed_.end(), [&](const Pending& p) { return p.productId == productId; });
}

std::vector<std::string> StoreSim::Unconfirmed() const {
    std::vector<std::string> ids;
    for (const auto& p : unconfirmed_) ids.push_back(p.productId);
    return ids;
}

std::string StoreSim::UnconfirmedPath() const {
    return (std::filesystem::path(Engine::GetApp().SettingsFolder()) / config_.unconfirmedFile).string();
}

// The file holds what the store's own records would: product, transaction and payload, no receipt.
// A file that cannot be read counts as empty.
std::vector<StoreSim::Pending> StoreSim::LoadUnconfirmed() const {
    std::ifstream in(UnconfirmedPath(), std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    // With exceptions turned off, broken JSON gives a discarded value, which fails the array test
    // below.
    auto doc = nlohmann::json::parse(text.str(), nullptr, false);
    std::vector<Pending> out;
    if (!doc.is_array()) return out;
    for (const auto& e : doc) {
        if (!e.is_object() || !e.value("productId", nlohmann::json()).is_string()) continue;
        out.push_back({e.value("productId", ""), e.value("transactionId", ""), e.value("payload", "")});
    }
    return out;
}

void StoreSim::SaveUnconfirmed() const {
    auto doc = nlohmann::json::array();
    for (const auto& p : unconfirmed_)
        doc.push_back({{"productId", p.productId}, {"transactionId", p.transactionId}, {"payload", p.payload}});
    // A failed write is logged and the purchase goes on; the list in memory still holds for this
    // session.
    try {
        std::filesystem::create_directories(std::filesystem::path(UnconfirmedPath()).parent_path());
        Engine::SafeFile::WriteAllText(UnconfirmedPath(), doc.dump());
    } catch (const std::exception& e) {
        Engine::Log::Warning(std::string("store: cannot keep the unconfirmed purchases: ") + e.what());
    }
}

}  // namespace Sdk
