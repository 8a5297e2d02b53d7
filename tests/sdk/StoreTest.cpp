// The purchasing service stand-in: initialisation answers, purchase outcomes, deferred listeners,
// confirmation and the unconfirmed purchases that survive into the next session.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "sdk/Store.h"
#include "support/TempDir.h"

namespace {

using namespace Sdk;

// Records every answer; the purchase result is chosen by the test.
struct Listener : IStoreListener {
    // One line per callback in call order. Tests compare the whole list, so an extra, missing or
    // misordered callback fails as well as a wrong one.
    std::vector<std::string> got;
    // Stays null until OnInitialized runs, so a test must tick the initialisation frames before
    // using it. The failure test relies on the null.
    IStoreController* controller = nullptr;
    IExtensionProvider* extensions = nullptr;
    // Pending leaves the purchase unconfirmed until ConfirmPendingPurchase is called; Complete
    // finishes it with the callback itself.
    PurchaseProcessingResult result = PurchaseProcessingResult::Pending;

    void OnInitializeFailed(InitializationFailureReason r) override {
        got.push_back(std::string("failed ") + InitializationFailureReasonName(r));
    }
    // The message is appended, so the recorded text also shows which overload was called: "failed
    // AppNotKnown not uploaded" here, "failed PurchasingUnavailable" from the one above.
    void OnInitializeFailed(InitializationFailureReason r, const std::string& m) override {
        got.push_back(std::string("failed ") + InitializationFailureReasonName(r) + " " + m);
    }
    PurchaseProcessingResult ProcessPurchase(const Product& p) override {
        got.push_back("process " + p.definition.id + " " + p.transactionID + " " + p.receipt);
        return result;
    }
    void OnPurchaseFailed(const Product& p, PurchaseFailureReason r) override {
        got.push_back("purchase failed " + p.definition.id + " " + PurchaseFailureReasonName(r));
    }
    void OnInitialized(IStoreController& c, IExtensionProvider& e) override {
        controller = &c;
        extensions = &e;
        got.push_back("initialized");
    }
};

// Members are destroyed in reverse order: the store goes before the listener, the frame queue and
// the runtime, and the temporary folder goes last.
struct StoreTest : ::testing::Test {
    TestSupport::TempDir dir;
    Engine::Runtime rt;
    FrameQueue frames;
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
    std::unique_ptr<StoreSim> store;

    // Runs before the test body, so the path is in place before any store is made. Stores made
    // later in the same test share it, which is what carries a purchase into the next session.
    void SetUp() override { rt.app().settingsPath = (dir / "settings").string(); }

    // Calling this again replaces the store: the new one is built first, then the assignment
    // destroys the old one. The frame queue stays the same for both.
    void Use(const char* sim) { store = std::make_unique<StoreSim>(frames, SimConfig::FromText(sim).store); }
    void Init(std::vector<std::string> ids) {
        ConfigurationBuilder b;
        // Every id is asked for as Consumable, whatever the catalogue says; "coins" coming back as
        // NonConsumable shows that the catalogue's type wins.
        for (auto& id : ids) b.AddProduct(id, ProductType::Consumable);
        store->Initialize(listener, b);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) frames.Tick();
    }
    // A file that cannot be opened reads as an empty string, so comparing with "[]" tells an
    // emptied list from a file that is not there.
    std::string FileText() {
        std::ifstream in(store->UnconfirmedPath());
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// The frame counts drive the Frames calls below: 3 for initialisation, 2 for buying "gems".
// "coins" gives no count and is answered on the first frame. "absent", which some tests configure,
// is deliberately not in the catalogue.
const char* const kShop = R"({"store": {
    "catalogue": [{"id": "gems", "price": "4.99", "priceString": "$4.99", "title": "Gems", "storeId": "com.x.gems"},
                  {"id": "coins", "type": "NonConsumable", "enabled": false}],
    "init": {"frames": 3},
    "purchases": {"gems": {"frames": 2, "receipt": "RECEIPT-SECRET-1", "transactionId": "T-1"},
                  "coins": {"outcome": "failure", "reason": "PaymentDeclined", "errorCode": "Declined", "description": "card refused"},
                  "slow": {"outcome": "deferred"}}}})";

TEST_F(StoreTest, InitialisesAfterItsFramesWithTheCatalogueOfTheConfiguredIds) {
    Use(kShop);
    Init({"gems", "coins", "absent"});
    // Two of the three frames must bring nothing; the single frame after them brings the answer.
    // Ticking all three at once would not notice an early answer.
    Frames(2);
    EXPECT_TRUE(listener->got.empty());
    Frames(1);
    ASSERT_EQ(listener->got, std::vector<std::string>{"initialized"});
    auto all = listener->controller->All();
    // An id that was configured but is not in the catalogue still gets a product, marked
    // unavailable. Only an id that was not configured, like "other", gives null.
    ASSERT_EQ(all.size(), 3u);
    const Product* gems = listener->controller->WithID("gems");
    ASSERT_TRUE(gems);
    EXPECT_TRUE(gems->availableToPurchase);
    EXPECT_EQ(gems->definition.storeSpecificId, "com.x.gems");
    EXPECT_EQ(gems->metadata.localizedPrice, "4.99");
    EXPECT_EQ(gems->metadata.localizedPriceString, "$4.99");
    const Product* coins = listener->controller->WithID("coins");
    EXPECT_EQ(coins->definition.type, ProductType::NonConsumable);
    EXPECT_FALSE(coins->definition.enabled);
    EXPECT_FALSE(listener->controller->WithID("absent")->availableToPurchase);
    EXPECT_EQ(listener->controller->WithID("other"), nullptr);
}

TEST_F(StoreTest, InitialisationFailures) {
    // The first two cases configure a failure, without and with a message. In the third the
    // catalogue offers only "a" while "b" is asked for, so no product is left to sell.
    struct Case {
        const char* sim;
        std::vector<std::string> ids;
        const char* expected;
    } cases[] = {
        {R"({"store": {"init": {"failure": "PurchasingUnavailable"}}})", {"a"}, "failed PurchasingUnavailable"},
        {R"({"store": {"init": {"failure": "AppNotKnown", "message": "not uploaded"}}})", {"a"}, "failed AppNotKnown not uploaded"},
        {R"({"store": {"catalogue": [{"id": "a"}]}})", {"b"}, "failed NoProductsAvailable"},
    };
    for (const auto& c : cases) {
        // Each case needs its own listener, since the recorded answers add up and the list is
        // compared as a whole.
        listener = std::make_shared<Listener>();
        Use(c.sim);
        Init(c.ids);
        Frames(1);
        EXPECT_EQ(listener->got, std::vector<std::string>{c.expected}) << c.sim;
        EXPECT_EQ(listener->controller, nullptr);
    }
}

TEST_F(StoreTest, PurchaseOutcomesReachTheListenerAfterTheirFrames) {
    Use(kShop);
    Init({"gems", "coins", "absent"});
    Frames(3);
    auto& c = *listener->controller;
    c.InitiatePurchase(*c.WithID("gems"), "payload-1");
    c.InitiatePurchase(*c.WithID("coins"), "payload-2");
    c.InitiatePurchase(*c.WithID("absent"), "payload-3");
    // The purchases were started gems, coins, absent, but "gems" takes two frames, so both
    // failures arrive before it.
    Frames(1);
    EXPECT_EQ(listener->got, (std::vector<std::string>{"initialized", "purchase failed coins PaymentDeclined",
                                                       "purchase failed absent ProductUnavailable"}));
    Frames(1);
    EXPECT_EQ(listener->got.back(), "process gems T-1 RECEIPT-SECRET-1");
    // Purchases that end in failure are counted as started too, in the order of the calls.
    ASSERT_EQ(store->purchasesStarted().size(), 3u);
    EXPECT_EQ(store->purchasesStarted()[0].payload, "payload-1");

    // The last failure is what the transaction history tells.
    auto& history = listener->extensions->transactionHistory();
    // The latest failure was "absent", which has no configured code or description. It has
    // replaced the "Declined" of "coins", so "coins" is bought again below to see its details.
    EXPECT_EQ(history.GetLastStoreSpecificPurchaseErrorCode(), "Unknown");
    EXPECT_FALSE(history.GetLastPurchaseFailureDescription());
    c.InitiatePurchase(*c.WithID("coins"), "");
    Frames(1);
    EXPECT_EQ(history.GetLastStoreSpecificPurchaseErrorCode(), "Declined");
    // Has to be an ASSERT: the next line dereferences the result, and an EXPECT would carry on
    // with an empty one.
    ASSERT_TRUE(history.GetLastPurchaseFailureDescription());
    EXPECT_EQ(history.GetLastPurchaseFailureDescription()->message, "card refused");
}

TEST_F(StoreTest, APendingPurchaseBlocksTheProductUntilConfirmedAndIsKeptWithoutItsReceipt) {
    Use(kShop);
    Init({"gems"});
    Frames(3);
    auto& c = *listener->controller;
    c.InitiatePurchase(*c.WithID("gems"), "p");
    Frames(2);
    EXPECT_EQ(store->Unconfirmed(), std::vector<std::string>{"gems"});
    std::string file = FileText();
    // Finding the transaction id proves that the purchase was written; without this check the
    // receipt test below would also pass on an empty file.
    EXPECT_NE(file.find("T-1"), std::string::npos);
    EXPECT_EQ(file.find("RECEIPT-SECRET-1"), std::string::npos) << file;

    c.InitiatePurchase(*c.WithID("gems"), "p");
    // One frame is enough although "gems" is configured with two: the refusal does not wait for
    // the purchase's own frames.
    Frames(1);
    EXPECT_EQ(listener->got.back(), "purchase failed gems ExistingPurchasePending");

    c.ConfirmPendingPurchase(*c.WithID("gems"));
    EXPECT_TRUE(store->Unconfirmed().empty());
    EXPECT_EQ(FileText(), "[]");
    // Confirming frees the product, so the same purchase goes through again and takes its full two
    // frames.
    c.InitiatePurchase(*c.WithID("gems"), "p");
    Frames(2);
    EXPECT_EQ(listener->got.back(), "process gems T-1 RECEIPT-SECRET-1");
}

TEST_F(StoreTest, AnUnconfirmedPurchaseComesBackAfterTheNextInitialisation) {
    Use(kShop);
    Init({"gems"});
    Frames(3);
    listener->controller->InitiatePurchase(*listener->controller->WithID("gems"), "p");
    Frames(2);

    // The next session: a new service and listener, the same settings folder.
    listener = std::make_shared<Listener>();
    // Must be set before the frames run, because the returned purchase asks this listener for its
    // result during them.
    listener->result = PurchaseProcessingResult::Complete;
    Use(kShop);
    Init({"gems"});
    Frames(3);
    // The purchase follows "initialized" within the same three frames, without a new
    // InitiatePurchase. It carries the receipt even though the file does not hold it; the new
    // session is given the same shop text.
    EXPECT_EQ(listener->got, (std::vector<std::string>{"initialized", "process gems T-1 RECEIPT-SECRET-1"}));
    EXPECT_TRUE(store->Unconfirmed().empty()) << "a purchase the listener completes is finished";

    // A third session proves that completing the purchase also removed it from what is kept on
    // disk, not just from the second store's memory.
    listener = std::make_shared<Listener>();
    Use(kShop);
    Init({"gems"});
    Frames(3);
    EXPECT_EQ(listener->got, std::vector<std::string>{"initialized"});
}

TEST_F(StoreTest, DeferredPurchasesGoToTheListenerOfTheSelectedStore) {
    for (const char* storeName : {"GooglePlay", "AppStore"}) {
        listener = std::make_shared<Listener>();
        std::string sim = std::string(R"({"store": {"store": ")") + storeName +
                          R"(", "catalogue": [{"id": "slow"}], "purchases": {"slow": {"outcome": "deferred"}}}})";
        store = std::make_unique<StoreSim>(frames, SimConfig::FromText(sim).store);
        // Captured by reference and alive for one pass of the loop, so the frames that may call
        // the deferred listeners have to run inside it.
        std::vector<std::string> google, apple;
        // Both listeners are registered whichever store is selected, so a delivery to the wrong
        // one shows up as a count of 1 instead of 0.
        store->googlePlay().SetDeferredPurchaseListener([&](const Product& p) { google.push_back(p.definition.id); });
        store->apple().RegisterPurchaseDeferredListener([&](const Product& p) { apple.push_back(p.definition.id); });
        Init({"slow"});
        Frames(1);
        listener->controller->InitiatePurchase(*listener->controller->WithID("slow"), "");
        // More than the one frame an outcome without a count takes, to give a wrongly delivered or
        // repeated answer time to appear.
        Frames(5);
        bool onGoogle = std::string(storeName) == "GooglePlay";
        EXPECT_EQ(google.size(), onGoogle ? 1u : 0u) << storeName;
        EXPECT_EQ(apple.size(), onGoogle ? 0u : 1u) << storeName;
        EXPECT_EQ(listener->got, std::vector<std::string>{"initialized"}) << "a deferred purchase is neither processed nor failed";
    }
}

TEST_F(StoreTest, TheAppleReceiptCarriesThePayloadAfterTheMarkerUnlessConfigured) {
    Use(R"({"store": {"store": "AppStore", "catalogue": [{"id": "a"}, {"id": "b"}],
        "purchases": {"a": {"receipt": "R-a"}, "b": {"appleReceipt": "given"}}}})");
    Init({"a", "b"});
    Frames(1);
    auto& c = *listener->controller;
    c.InitiatePurchase(*c.WithID("a"), "P-a");
    c.InitiatePurchase(*c.WithID("b"), "P-b");
    Frames(1);
    auto& apple = listener->extensions->apple();
    // Built as receipt, marker, payload: "R-a" and "P-a" give "R-a[developerPayload]P-a". For "b"
    // the configured appleReceipt is returned as it stands and "P-b" does not appear in it.
    EXPECT_EQ(apple.GetTransactionReceiptForProduct(*c.WithID("a")), "R-a[developerPayload]P-a");
    EXPECT_EQ(apple.GetTransactionReceiptForProduct(*c.WithID("b")), "given");
}

TEST_F(StoreTest, AListenerThatWentAwayAndAReplacedStoreGetNothing) {
    Use(kShop);
    Init({"gems"});
    listener.reset();
    Frames(3);  // no crash, nothing to deliver to
    listener = std::make_shared<Listener>();
    Init({"gems"});
    // The store is destroyed while its initialisation is still due, and the queue is ticked
    // afterwards. The new listener must stay empty.
    store.reset();
    Frames(3);
    EXPECT_TRUE(listener->got.empty());
}

TEST_F(StoreTest, BadStoreKeysAreRefusedWithTheirPath) {
    struct Case {
        const char* sim;
        const char* path;
    } cases[] = {
        {R"({"store": {"store": "Market"}})", "store.store"},
        {R"({"store": {"flavour": "Other"}})", "store.flavour"},
        {R"({"store": {"catalogue": [{"id": "a", "price": "1,99"}]}})", "store.catalogue[].price"},
        {R"({"store": {"catalogue": [{"price": "1"}]}})", "store.catalogue[].id"},
        {R"({"store": {"init": {"failure": "Broken"}}})", "store.init.failure"},
        {R"({"store": {"purchases": {"a": {"outcome": "maybe"}}}})", "store.purchases.a.outcome"},
        {R"({"store": {"unconfirmedFile": "../x"}})", "store.unconfirmedFile"},
    };
    for (const auto& c : cases) {
        try {
            SimConfig::FromText(c.sim);
            // Reached only when the text was accepted. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << c.sim;
        } catch (const SimError& e) {
            // The path is searched for with its quotes, so a longer path that merely contains it
            // does not match.
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + c.path + "\""), std::string::npos) << e.what();
        }
    }
}

}  // namespace
