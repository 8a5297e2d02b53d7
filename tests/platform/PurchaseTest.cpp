// In-app purchases through IAPHelper: the store listener on Google Play and the App Store, its
// refusals and failures, receipts handed to the scripts and confirmed, and the Huawei back end.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "PlatformFixture.h"
#include "app/AppConst.h"
#include "platform/IAPHelper.h"
#include "platform/IAPManager.h"
#include "platform/IAPManagerHuaWei.h"

using namespace HostFramework;

namespace {

// The same text stands as the gems receipt in Shop(), so the two change together. It is 16
// characters long, which is where "length 16" and "<receipt, 16 characters>" in the expected log
// lines come from.
const char* const kSecret = "RCPT-SECRET-4711";

// Each test loads a simulated store with Use(), registers recording functions and steps frames by
// hand, because the simulated store answers in a later frame and not inside the call. What the
// scripts would hear ends up in got.
class PurchaseTest : public PlatformFixture {
protected:
    // The functions given to Init capture this test object, so the helper is reset before the
    // object and the base fixture go away. Otherwise the static helper could call into a dead
    // test.
    void TearDown() override {
        IAPHelper::Reset();
        PlatformFixture::TearDown();
    }

    // Init with functions that record what the scripts would get.
    void InitHelper() {
        // The prefixes let one vector show both the kind and the order of the calls, for example
        // init, then "receipt " and the receipt text.
        IAPHelper::Init([this] { got.push_back("init"); }, [this](const std::string& r) { got.push_back("receipt " + r); },
                        [this](const std::string& m) { got.push_back("failed " + m); });
    }
    // A store with two products, initialised and answered.
    void ReadyStore(const std::string& sim) {
        // The order matters: the simulation has to be in place before the helper meets the store,
        // and Init has to run before InitPriceItems. got and the log are not cleared, so a test
        // that calls this again clears them itself when it wants to see the new session alone.
        Use(sim);
        InitHelper();
        IAPHelper::InitPriceItems(R"(["gems", "coins"])");
        Frames(2);
    }
    // Every Use() may bring a new simulation, so ask again through this method and don't hold the
    // reference across one. It needs a simulation that has a store, as the pointer is not checked.
    Sdk::StoreSim& store() { return *sdk().storeSim(); }
    // Every file written below the test folder, as one text.
    std::string AllFiles() {
        // Directory iteration has no fixed order, so the result is good for searching only, not
        // for comparing. Binary mode keeps the bytes as they were written.
        std::string all;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir_.path())) {
            if (!e.is_regular_file()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            all += s.str();
        }
        return all;
    }

    // Grows over the whole test, across several sessions too, until the test clears it.
    std::vector<std::string> got;
};

// The second argument is raw JSON pasted behind the transactionId of gems, so it has to start with
// a comma: `, "outcome": "deferred"` turns the purchase of gems into a deferred one. With the
// default, gems succeeds, while coins is declined whatever the arguments.
std::string Shop(const char* store = "GooglePlay", const char* gems = "") {
    return std::string(R"({"store": {"store": ")") + store + R"(",
        "catalogue": [{"id": "gems", "price": "4.99", "priceString": "$4.99", "currency": "USD", "title": "Gems",
                       "description": "A pile", "storeId": "com.x.gems"},
                      {"id": "coins", "price": "0.99", "priceString": "$0.99"}],
        "purchases": {"gems": {"receipt": "RCPT-SECRET-4711", "transactionId": "T-9")" + gems + R"(},
                      "coins": {"outcome": "failure", "reason": "PaymentDeclined", "description": "card refused"}}}})";
}

// The same empty settings give GooglePlay on Android and on the iPhone, and HuaWei appears only
// with the flavour set, so the platform has no say in the name.
TEST_F(PurchaseTest, TheStoreNameFollowsTheFlavourOnEveryPlatform) {
    struct Case {
        const char* sim;
        Engine::Platform platform;
        const char* name;
    } cases[] = {
        {"{}", Engine::Platform::Android, "GooglePlay"},
        {"{}", Engine::Platform::IPhone, "GooglePlay"},
        {R"({"store": {"flavour": "GooglePlay"}})", Engine::Platform::IPhone, "GooglePlay"},
        {R"({"store": {"flavour": "HuaWei"}})", Engine::Platform::Android, "HuaWei"},
    };
    for (const auto& c : cases) {
        Use(c.sim);
        rt_.app().platform = c.platform;
        EXPECT_EQ(IAPHelper::GetStoreName(), c.name) << c.sim;
    }
    // The last case left the HuaWei flavour active, so this Use has something to undo. A flavour
    // that stayed behind would send later tests to the Huawei back end.
    Use("{}");
    EXPECT_FALSE(AppConst::isHuaWeiPlatform()) << "the shipped flavour is back once the run's is gone";
}

TEST_F(PurchaseTest, InitPriceItemsConfiguresConsumablesAndTheScriptsHearOnce) {
    Use(Shop());
    InitHelper();
    IAPHelper::InitPriceItems(R"(["gems", "coins"])");
    IAPHelper::InitPriceItems(R"(["gems", "coins"])");  // while the first runs: ignored
    // An empty optional, not an empty string, says that there is no price. The first
    // InitPriceItems has been called, but no frame has passed, so the store has not answered.
    EXPECT_EQ(IAPHelper::GetLocalPriceString("gems"), std::nullopt) << "nothing before the store is ready";
    Frames(2);
    // A list sent after a successful start is ignored as well: the count stays at 1 and the last
    // configuration still holds gems and coins, not "other".
    IAPHelper::InitPriceItems(R"(["other"])");
    Frames(2);
    EXPECT_EQ(got, std::vector<std::string>{"init"});
    EXPECT_EQ(store().initializations(), 1);
    const auto& products = store().lastConfiguration().products;
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(products[0], std::make_pair(std::string("gems"), Sdk::ProductType::Consumable));
    EXPECT_EQ(products[1], std::make_pair(std::string("coins"), Sdk::ProductType::Consumable));
    EXPECT_EQ(IAPHelper::GetLocalPriceString("gems"), "$4.99");
    EXPECT_EQ(IAPHelper::GetLocalPriceString("nope"), std::nullopt);
    EXPECT_TRUE(log_.Contains("Available items:"));
    // The receipt goes into this line as a length only, which is 0 for a product that has not been
    // bought.
    EXPECT_TRUE(log_.Contains("Gems - A pile - USD - 4.99 - $4.99 -  - receipt length 0 - com.x.gems"));
    EXPECT_TRUE(log_.Contains("id: gems\nstore-specific id: com.x.gems\ntype: Consumable\nenabled: enabled\n"));
}

// Three states are told apart here: before Init, after Init without a product list, and after Init
// with a bad list. Asking for a price is harmless in the first, while buying and confirming throw.
TEST_F(PurchaseTest, CallsBeforeTheStoreIsSetUpAreScriptErrorsOrNothing) {
    Use(Shop());
    EXPECT_THROW(IAPHelper::BuyItem("gems", "p"), std::logic_error);
    EXPECT_THROW(IAPHelper::ConfirmPurchase("gems"), std::logic_error);
    EXPECT_EQ(IAPHelper::GetLocalPriceString("gems"), std::nullopt);
    InitHelper();
    EXPECT_THROW(IAPHelper::ConfirmPurchase("gems"), std::logic_error) << "not initialised yet";
    // One element that is not a string rejects the whole list, and so does text that is not JSON,
    // such as gems without quotes. Both are found before the store is touched, hence the 0
    // initialisations below.
    EXPECT_THROW(IAPHelper::InitPriceItems(R"(["gems", 7])"), Engine::ArgumentError);
    EXPECT_THROW(IAPHelper::InitPriceItems("gems"), Engine::ArgumentError);
    EXPECT_EQ(store().initializations(), 0);
}

// A refusal reaches neither the receipt nor the failure function, so got holds at most the "init"
// of the start.
TEST_F(PurchaseTest, RefusedPurchasesOnlyLog) {
    struct Case {
        const char* name;
        // True steps one frame so that the store's answer arrives before the purchase; false buys
        // while the initialisation is still running.
        bool ready;
        std::vector<std::string> buys;
        const char* line;
        // Purchases that got as far as the store. In the first case two are tried with no frame
        // between them: the first starts, the second is refused, which leaves 1.
        size_t started;
    } cases[] = {
        {"in flight", true, {"gems", "gems"}, "Please wait, purchase in progress", 1},
        {"unknown id", true, {"nope"}, "No product has id nope", 0},
        {"before the answer", false, {"gems"}, "Purchasing is not initialized", 0},
    };
    for (const auto& c : cases) {
        got.clear();
        log_.Clear();
        Use(Shop());
        InitHelper();
        IAPHelper::InitPriceItems(R"(["gems"])");
        if (c.ready) Frames(1);
        for (const auto& id : c.buys) IAPHelper::BuyItem(id, "payload");
        EXPECT_TRUE(log_.Contains(c.line)) << c.name;
        EXPECT_EQ(store().purchasesStarted().size(), c.started) << c.name;
        EXPECT_EQ(got, c.ready ? std::vector<std::string>{"init"} : std::vector<std::string>{}) << c.name;
    }
}

// The payload travels twice, as the account id set on the Google Play store and as the payload of
// the purchase itself. The receipt that reaches the scripts is the bare text, without the JSON
// wrapping used on the iPhone.
TEST_F(PurchaseTest, GooglePlayHandsTheReceiptOverAndKeepsThePurchasePendingUntilConfirmed) {
    ReadyStore(Shop());
    IAPHelper::BuyItem("gems", "player-42");
    EXPECT_EQ(store().obfuscatedAccountId(), "player-42");
    ASSERT_EQ(store().purchasesStarted().size(), 1u);
    EXPECT_EQ(store().purchasesStarted()[0].payload, "player-42");
    Frames(1);
    EXPECT_EQ(got, (std::vector<std::string>{"init", std::string("receipt ") + kSecret}));
    // Handing over the receipt does not finish the purchase. It stays with the store until
    // ConfirmPurchase, so a crash in between can't lose it.
    EXPECT_EQ(store().Unconfirmed(), std::vector<std::string>{"gems"});
    EXPECT_TRUE(log_.Contains("Receipt: length 16"));
    EXPECT_TRUE(log_.Contains("TransactionID: T-9"));

    IAPHelper::ConfirmPurchase("gems");
    EXPECT_TRUE(store().Unconfirmed().empty());
    EXPECT_TRUE(log_.Contains("ConfirmPurchase id: gems"));
    EXPECT_TRUE(log_.Contains("ConfirmPurchase price: $4.99"));
    IAPHelper::BuyItem("gems", "player-42");  // accepted again
    EXPECT_EQ(store().purchasesStarted().size(), 2u);
    Frames(1);
    ExpectNeverLogged(kSecret);
    // The log and the files are both searched, because a pending purchase outlives the session and
    // anything stored for it must not contain the receipt.
    EXPECT_EQ(AllFiles().find(kSecret), std::string::npos);
}

TEST_F(PurchaseTest, AnUnconfirmedPurchaseIsHandedOverAgainAfterTheNextInitialisation) {
    ReadyStore(Shop());
    IAPHelper::BuyItem("gems", "p");
    Frames(1);
    // Drops the first session's entries, so that a receipt seen below can only come from the new
    // session. No BuyItem is called in it.
    got.clear();
    ReadyStore(Shop());  // the next session: a new service and listener, the same settings folder
    // "init" comes first even when a receipt is waiting, so the scripts are ready when it arrives.
    EXPECT_EQ(got, (std::vector<std::string>{"init", std::string("receipt ") + kSecret}));
    // Confirming in the second session works as in the first, and the third session then starts
    // with "init" alone.
    IAPHelper::ConfirmPurchase("gems");
    got.clear();
    ReadyStore(Shop());
    EXPECT_EQ(got, std::vector<std::string>{"init"});
    ExpectNeverLogged(kSecret);
    EXPECT_EQ(AllFiles().find(kSecret), std::string::npos);
}

// The marker is matched with its exact case, and later markers belong to the payload:
// "R[developerPayload]P[developerPayload]Q" gives R and "P[developerPayload]Q". Without a marker
// both parts are empty; the text is not passed on as receiptData.
TEST_F(PurchaseTest, TheIPhoneReceiptIsSplitAtTheFirstMarker) {
    struct Case {
        const char* receipt;
        const char* data;
        const char* payload;
    } cases[] = {
        {"R[developerPayload]P", "R", "P"},
        {"R[developerPayload]P[developerPayload]Q", "R", "P[developerPayload]Q"},
        {"[developerPayload]P", "", "P"},
        {"R[developerPayload]", "R", ""},
        {"no marker", "", ""},
        {"R[developerpayload]P", "", ""},
    };
    for (const auto& c : cases) {
        auto doc = nlohmann::json::parse(IAPHelper::IOSReceiptJson("gems", "T-1", c.receipt));
        EXPECT_EQ(doc["receiptData"], c.data) << c.receipt;
        EXPECT_EQ(doc["payload"], c.payload) << c.receipt;
    }
    // Here the exact text counts: the order of the keys, no spaces, and escaping. The quote in g"x
    // and the single backslash after a each come out with a backslash in front.
    EXPECT_EQ(IAPHelper::IOSReceiptJson("g\"x", "T", "a\\[developerPayload]b"),
              R"({"productId":"g\"x","transactionId":"T","receiptData":"a\\","payload":"b"})");

    // Through the store on the iPhone: the App Store's receipt carries the purchase's payload.
    rt_.app().platform = Engine::Platform::IPhone;
    ReadyStore(Shop("AppStore"));
    // "order-7" is given only here, so finding it in the JSON below proves that it went through
    // the receipt and was split off again.
    IAPHelper::BuyItem("gems", "order-7");
    Frames(1);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], std::string("receipt ") + R"({"productId":"gems","transactionId":"T-9","receiptData":")" + kSecret +
                          R"(","payload":"order-7"})");
    EXPECT_EQ(store().obfuscatedAccountId(), "") << "not on Google Play";
    ExpectNeverLogged(kSecret);
}

// Two cases run on Android with different stores, which shows that the store decides and not the
// platform. The log line is written in every case, also where the scripts hear nothing.
TEST_F(PurchaseTest, FailuresAreSilentOnGooglePlayAndReachTheScriptsElsewhere) {
    struct Case {
        Engine::Platform platform;
        const char* store;
        std::vector<std::string> expected;
    } cases[] = {
        {Engine::Platform::Android, "GooglePlay", {"init"}},
        {Engine::Platform::IPhone, "AppStore", {"init", "failed card refused"}},
        {Engine::Platform::Android, "Other", {"init", "failed card refused"}},
    };
    for (const auto& c : cases) {
        got.clear();
        rt_.app().platform = c.platform;
        ReadyStore(Shop(c.store));
        IAPHelper::BuyItem("coins", "p");
        Frames(1);
        EXPECT_EQ(got, c.expected) << c.store;
        EXPECT_TRUE(log_.Contains("Purchase Item Failed!!id:coins Reasion:PaymentDeclined")) << c.store;
        // A failure has to end the purchase in progress. If it did not, this one would be refused
        // and the count would stay at 1.
        IAPHelper::BuyItem("gems", "p");
        EXPECT_EQ(store().purchasesStarted().size(), 2u) << "the next purchase is accepted on " << c.store;
    }
    // Without a failure description the scripts get the reason's name.
    got.clear();
    rt_.app().platform = Engine::Platform::IPhone;
    // The pasted outcome carries a reason but no description, unlike the one for coins, so the
    // reason's name is all that can be passed on.
    ReadyStore(Shop("AppStore", R"(, "outcome": "failure", "reason": "UserCancelled")"));
    IAPHelper::BuyItem("gems", "p");
    Frames(1);
    EXPECT_EQ(got, (std::vector<std::string>{"init", "failed UserCancelled"}));
}

// A deferred purchase brings neither a receipt nor a failure, so nothing ends the purchase in
// progress, and another product is refused too.
TEST_F(PurchaseTest, ADeferredPurchaseBlocksPurchasesForTheSession) {
    for (auto [platform, storeName] : {std::pair{Engine::Platform::Android, "GooglePlay"}, std::pair{Engine::Platform::IPhone, "AppStore"}}) {
        got.clear();
        rt_.app().platform = platform;
        ReadyStore(Shop(storeName, R"(, "outcome": "deferred")"));
        IAPHelper::BuyItem("gems", "p");
        // Elsewhere one frame is enough for the store's answer; the extra ones show that waiting
        // does not lift the block.
        Frames(3);
        EXPECT_TRUE(log_.Contains("Purchase deferred: gems")) << storeName;
        // Without this, a "Please wait" line from an earlier round of the loop would satisfy the
        // check below.
        log_.Clear();
        IAPHelper::BuyItem("coins", "p");
        EXPECT_TRUE(log_.Contains("Please wait, purchase in progress")) << storeName;
        EXPECT_EQ(store().purchasesStarted().size(), 1u);
        EXPECT_EQ(got, std::vector<std::string>{"init"});
    }
}

// After a success a second InitPriceItems is ignored, but after a failure it has to reach the
// store again, which is why the count below is 2. The scripts are told nothing, neither through
// the init nor through the failure function.
TEST_F(PurchaseTest, AFailedInitialisationNeverCallsTheScriptsAndMayBeTriedAgain) {
    struct Case {
        const char* init;
        std::vector<const char*> lines;
    } cases[] = {
        {R"({"failure": "PurchasingUnavailable"})", {"Billing failed to initialize! PurchasingUnavailable", "Billing disabled!"}},
        {R"({"failure": "NoProductsAvailable"})", {"No products available for purchase!"}},
        {R"({"failure": "AppNotKnown", "message": "unknown app"})",
         {"Billing failed to initialize! AppNotKnown", "unknown app", "Is your App correctly uploaded on the relevant publisher console?"}},
    };
    for (const auto& c : cases) {
        got.clear();
        log_.Clear();
        // Each case is a JSON object pasted in as the value of "init"; the two closing braces end
        // "store" and the whole text.
        Use(std::string(R"({"store": {"catalogue": [{"id": "gems"}], "init": )") + c.init + "}}");
        InitHelper();
        IAPHelper::InitPriceItems(R"(["gems"])");
        Frames(1);
        for (const char* line : c.lines) EXPECT_TRUE(log_.Contains(line)) << line;
        IAPHelper::BuyItem("gems", "p");
        EXPECT_TRUE(log_.Contains("Purchasing is not initialized"));
        IAPHelper::InitPriceItems(R"(["gems"])");
        EXPECT_EQ(store().initializations(), 2);
        EXPECT_TRUE(got.empty());
    }
}

// The script's exception quotes the receipt in its own message, so logging that message unchanged
// would leak it. The receipt is replaced by its length and the rest of the text is kept.
TEST_F(PurchaseTest, AScriptErrorAboutTheReceiptIsLoggedWithoutIt) {
    Use(Shop());
    // The init and failure functions are null, and the start below still goes through, so a script
    // may leave out what it does not need.
    IAPHelper::Init(nullptr, [](const std::string& r) { throw std::runtime_error("cannot verify " + r + " now"); }, nullptr);
    IAPHelper::InitPriceItems(R"(["gems"])");
    Frames(1);
    IAPHelper::BuyItem("gems", "p");
    Frames(1);
    EXPECT_TRUE(log_.Contains("cannot verify <receipt, 16 characters> now"));
    ExpectNeverLogged(kSecret);
}

// Huawei

class HuaWeiPurchaseTest : public PurchaseTest {
protected:
    // The argument is a JSON object for the simulated Java purchase helper. Each "frames" in it is
    // the delay of an answer and each "answer" the text handed back.
    void UseHuaWei(const std::string& helper) {
        Use(R"({"store": {"flavour": "HuaWei"}, "java": {"huaweiPurchase": )" + helper + "}}");
    }
    // One line per Java call, with the arguments behind the name: "purchaseItem gems pay". Only
    // the part after the last dot of the method is kept; with no dot, rfind gives npos, adding 1
    // wraps to 0 and the whole name stays.
    std::vector<std::string> JavaCalls() {
        std::vector<std::string> calls;
        for (const auto& c : sdk().java().CallsWithArguments()) {
            std::string line = c.method.substr(c.method.rfind('.') + 1);
            for (const auto& a : c.args) line += " " + a;
            calls.push_back(line);
        }
        return calls;
    }
};

// Results can arrive unasked, before the scripts have sent their product list. They are held back
// until InitPriceItems and then delivered in order, ahead of "init".
TEST_F(HuaWeiPurchaseTest, ResultsBeforeInitReachTheScriptsFirstAndInOrder) {
    UseHuaWei(R"({"unasked": [{"frames": 1, "answer": "old-1"}, {"frames": 2, "answer": "old-2"}],
                 "purchases": {"gems": {"frames": 1, "answer": "new-1"}}})");
    InitHelper();
    // Long enough for both unasked answers, due after one and two frames, so the empty got below
    // means queued and not late.
    Frames(3);
    EXPECT_TRUE(got.empty());
    IAPHelper::InitPriceItems(R"(["gems"])");
    // The queue went out inside InitPriceItems, before the product list was asked for.
    EXPECT_EQ(got, (std::vector<std::string>{"receipt old-1", "receipt old-2"}));
    EXPECT_EQ(JavaCalls(), std::vector<std::string>{R"(initProductList ["gems"])"});
    IAPHelper::BuyItem("gems", "pay");
    IAPHelper::BuyItem("gems", "pay");  // no one-at-a-time rule here
    Frames(3);
    // The purchases answer after one frame, the product list after two.
    EXPECT_EQ(got, (std::vector<std::string>{"receipt old-1", "receipt old-2", "receipt new-1", "receipt new-1", "init"}));
    // This call takes the purchase result that the scripts received, not the product id that
    // ConfirmPurchase takes.
    IAPHelper::ConfirmHuaWeiPurchase("new-1");
    IAPHelper::ConfirmPurchase("gems");  // nothing on this flavour
    EXPECT_EQ(JavaCalls(), (std::vector<std::string>{R"(initProductList ["gems"])", "purchaseItem gems pay",
                                                     "purchaseItem gems pay", "consumeOwnedPurchase new-1"}));
    // The colon is the full-width character, so an ASCII one would not match. The length is that
    // of a result such as "old-1".
    EXPECT_TRUE(log_.Contains("onPurchaseCallback： length 5"));
    ExpectNeverLogged("old-1");
    ExpectNeverLogged("new-1");
}

// For a repeated id the last price wins, so a ends at "3 €" and not "1 €". An errorCode other than
// 0 drops the list but still calls init; without an errorCode, or with text that is not JSON, init
// is not called either. An unknown id such as z gives an empty string here, where the other stores
// give an empty optional.
TEST_F(HuaWeiPurchaseTest, TheProductListFillsThePriceTable) {
    struct Case {
        const char* answer;
        std::vector<std::pair<const char*, const char*>> prices;
        bool initCalled;
    } cases[] = {
        {R"({"errorCode": 0, "list": [{"productId": "a", "price": "1 €"}, {"productId": "b", "price": "2 €"},
             {"productId": "a", "price": "3 €"}, {"price": "9 €"}, {"productId": "c"}, 5]})",
         {{"a", "3 €"}, {"b", "2 €"}, {"c", ""}, {"z", ""}}, true},
        {R"({"errorCode": 1, "list": [{"productId": "a", "price": "1 €"}]})", {{"a", ""}}, true},
        {R"({"list": [{"productId": "a", "price": "1 €"}]})", {{"a", ""}}, false},
        {R"(not json)", {{"a", ""}}, false},
    };
    for (const auto& c : cases) {
        got.clear();
        // dump() turns the answer into a quoted JSON string, so that even the broken one leaves
        // the surrounding settings readable.
        UseHuaWei(std::string(R"({"productList": {"frames": 1, "answer": )") + nlohmann::json(c.answer).dump() + "}}");
        // The manager may still be there from the case before. It is destroyed at once, so that
        // the "3 €" of the first case can't show up as the price of a in the second, which expects
        // an empty one.
        if (auto* old = IAPManagerHuaWei::GetInstance()) Engine::DestroyImmediate(old->gameObject());
        InitHelper();
        IAPHelper::InitPriceItems("[]");
        Frames(2);
        for (auto [id, price] : c.prices) EXPECT_EQ(IAPHelper::GetLocalPriceString(id), price) << c.answer << " " << id;
        EXPECT_EQ(got, c.initCalled ? std::vector<std::string>{"init"} : std::vector<std::string>{}) << c.answer;
    }
    EXPECT_TRUE(log_.Contains("OnLoadProductList: skipped a product without a productId or price"));
}

TEST_F(HuaWeiPurchaseTest, TheInitAnswerIsOnlyRecorded) {
    // The list is delayed to the fifth frame, so after two frames only the init answer is in. The
    // empty got then shows that this answer does not call the scripts' init function.
    UseHuaWei(R"({"init": {"frames": 1, "answer": {"errorCode": 60050}}, "productList": {"frames": 5, "answer": {}}})");
    InitHelper();
    IAPHelper::InitPriceItems("[]");
    Frames(2);
    EXPECT_TRUE(log_.Contains(R"(onPuchaseInit： {"errorCode":60050})"));
    EXPECT_TRUE(got.empty());
}

}  // namespace
