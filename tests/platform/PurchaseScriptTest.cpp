// Purchases as the scripts make them: HostFramework.IAPHelper with script functions.
#include <fstream>
#include <sstream>

#include "PlatformFixture.h"
#include "platform/IAPHelper.h"
#include "support/ScriptHost.h"

// Declared here so that Session can hand the opener to package.preload.
extern "C" int luaopen_cjson(lua_State* L);

using namespace HostFramework;

namespace {

class PurchaseScriptTest : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        host = std::make_unique<TestSupport::ScriptHost>(rt_);
    }
    void TearDown() override {
        // The helper can still hold script functions passed to Init, so it lets go of them before
        // the script host they belong to is destroyed.
        IAPHelper::Reset();
        host.reset();
        PlatformFixture::TearDown();
    }
    std::unique_ptr<TestSupport::ScriptHost> host;
};

TEST_F(PurchaseScriptTest, CallsBeforeTheStoreIsReadyAreScriptErrorsThatSaySo) {
    Use(R"({"store": {"catalogue": [{"id": "gems"}]}})");
    // Covers two states. Before Init, buying is an error while asking for a price just gives nil.
    // After Init, with no frame stepped, the store is set up but not ready, so confirming fails
    // with a different message. Init accepts nil for its three callbacks.
    host->Eval(R"(
        local IAP = HostFramework.IAPHelper
        okBuy, errBuy = pcall(IAP.BuyItem, "gems", "p")
        price = IAP.GetLocalPriceString("gems")
        IAP.Init(nil, nil, nil)
        okConfirm, errConfirm = pcall(IAP.ConfirmPurchase, "gems")
    )");
    EXPECT_FALSE(host->Eval("return okBuy").AsBool());
    EXPECT_NE(host->Eval("return errBuy").AsText().find("IAPHelper.BuyItem: the store is not set up; call IAPHelper.Init first"),
              std::string::npos)
        << host->Eval("return errBuy").AsText();
    EXPECT_TRUE(host->Eval("return price == nil").AsBool());
    EXPECT_FALSE(host->Eval("return okConfirm").AsBool());
    EXPECT_NE(host->Eval("return errConfirm").AsText().find("the store is not initialized yet"), std::string::npos);
}

TEST_F(PurchaseScriptTest, AScriptBuysReceivesTheReceiptAndConfirms) {
    Use(R"({"store": {"catalogue": [{"id": "gems", "priceString": "$4.99"}],
                      "purchases": {"gems": {"receipt": "SCRIPT-RCPT-SECRET", "transactionId": "T-5"}}}})");
    // Init takes the ready, receipt and failure callbacks, and InitPriceItems names the products
    // as a JSON list. The purchase is confirmed from inside the receipt callback, so that has to
    // work while the receipt is still being handed over.
    host->Eval(R"(
        local IAP = HostFramework.IAPHelper
        events = {}
        IAP.Init(function() table.insert(events, "ready " .. IAP.GetLocalPriceString("gems")) end,
                 function(receipt)
                     table.insert(events, "receipt " .. #receipt)
                     lastReceipt = receipt
                     IAP.ConfirmPurchase("gems")
                 end,
                 function(message) table.insert(events, "failed " .. message) end)
        IAP.InitPriceItems('["gems"]')
        store = IAP.GetStoreName()
    )");
    // Lets the store become ready before the purchase; the frames after BuyItem bring the receipt.
    Frames(2);
    host->Eval(R"(HostFramework.IAPHelper.BuyItem("gems", "player-1"))");
    Frames(2);
    // 18 is the length of the receipt text. The exact match also shows that each callback ran once
    // and that the failure callback did not run.
    EXPECT_EQ(host->Eval("return table.concat(events, ',')").AsText(), "ready $4.99,receipt 18");
    EXPECT_EQ(host->Eval("return lastReceipt").AsText(), "SCRIPT-RCPT-SECRET");
    EXPECT_EQ(host->Eval("return store").AsText(), "GooglePlay");
    EXPECT_TRUE(sdk().storeSim()->Unconfirmed().empty()) << "the script confirmed it";
    ExpectNeverLogged("SCRIPT-RCPT-SECRET");
}

TEST_F(PurchaseScriptTest, InitPriceItemsFromTheScriptsOwnInitFunctionFindsTheStoreReady) {
    const char* sim = R"({"store": {"catalogue": [{"id": "gems"}], "purchases": {"gems": {"receipt": "R-1", "transactionId": "T-1"}}}})";
    Use(sim);
    host->Eval(R"(HostFramework.IAPHelper.Init(nil, nil, nil); HostFramework.IAPHelper.InitPriceItems('["gems"]'))");
    Frames(2);
    host->Eval(R"(HostFramework.IAPHelper.BuyItem("gems", "p"))");
    Frames(2);
    ASSERT_EQ(sdk().storeSim()->Unconfirmed(), std::vector<std::string>{"gems"}) << "left pending for the next session";

    IAPHelper::Reset();
    Use(sim);
    host->Eval(R"(
        local IAP = HostFramework.IAPHelper
        events = {}
        IAP.Init(function() events[#events + 1] = "ready"; IAP.InitPriceItems('["gems"]') end,
                 function(receipt) events[#events + 1] = "receipt " .. receipt end, nil)
        IAP.InitPriceItems('["gems"]')
    )");
    Frames(6);
    EXPECT_EQ(host->Eval("return table.concat(events, ',')").AsText(), "ready,receipt R-1");
    EXPECT_EQ(sdk().storeSim()->initializations(), 1);
}

// The sample game's shop over the sample's sim file: one session keeps its purchase pending, the
// next gets it again once the store is ready and confirms it.
class SampleShopTest : public PurchaseScriptTest {
protected:
    // Plays one run of the game: the helper and the script state are built anew, so the Shop
    // module starts without any memory of an earlier session. With confirm false the purchase is
    // left open.
    void Session(bool confirm) {
        IAPHelper::Reset();
        host.reset();  // its search patterns go with it
        host = std::make_unique<TestSupport::ScriptHost>(rt_);
        // Has to follow the creation of the new host, since paths added for the old one are gone.
        Lua::SearchPaths::AddPath(std::string(SHELL_SOURCE_DIR) + "/sample/package/Lua");
        // The sample scripts use the JSON module the script host opens.
        lua_State* L = host->state->L();
        lua_getglobal(L, "package");
        lua_getfield(L, -1, "preload");
        // An opener in package.preload is run by the first require('cjson'), with no search for a
        // file. The function is on top of the stack here, so the preload table is at -2; setfield
        // takes the function off and the final pop removes the two tables.
        lua_pushcfunction(L, luaopen_cjson);
        lua_setfield(L, -2, "cjson");
        lua_pop(L, 2);
        host->Eval(std::string("Shop = require('Shop'); Shop.Open({product = 'gem_pack', payload = 'player42', confirm = ") +
                   (confirm ? "true" : "false") + "})");
        // Gives the shop up to 60 frames and stops early once it reports that it is done.
        for (int i = 0; i < 60 && !host->Eval("return Shop.done").AsBool(); ++i) Frames(1);
        ASSERT_TRUE(host->Eval("return Shop.done").AsBool());
    }
    // A file that cannot be opened gives an empty string, which is why the tests check the text,
    // or a value read from it, before going on.
    static std::string SampleSim(const char* name) {
        std::ifstream in(std::string(SHELL_SOURCE_DIR) + "/sample/" + name);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(SampleShopTest, TheSampleSimFilesPurchaseIsKeptPendingThenHandedOverAgainAndConfirmed) {
    const std::string sim = SampleSim("shop.sim.json");
    ASSERT_FALSE(sim.empty());
    // Taken from the sample file, so the check at the end keeps matching if the file's receipt
    // changes.
    const std::string receipt = Sdk::SimConfig::FromText(sim).store.purchases.at("gem_pack").receipt;
    Use(sim);
    Session(false);
    EXPECT_TRUE(log_.Contains("Shop: GooglePlay is ready, gem_pack costs $4.99"));
    EXPECT_TRUE(log_.Contains("Shop: kept the purchase of gem_pack pending"));
    EXPECT_EQ(sdk().storeSim()->Unconfirmed(), std::vector<std::string>{"gem_pack"});
    // The payload given to Shop.Open reaches the store as the account id.
    EXPECT_EQ(sdk().storeSim()->obfuscatedAccountId(), "player42");

    // Without this, messages from the first session would still be there and could decide the
    // checks below.
    log_.Clear();
    // The services start again from the same text, yet the open purchase comes back, so it is kept
    // apart from the helper, the script state and the simulation text.
    Use(sim);
    Session(true);
    EXPECT_TRUE(log_.Contains("Shop: confirmed the purchase of gem_pack"));
    EXPECT_FALSE(log_.Contains("Shop: buying")) << "the purchase from the first session came back instead";
    EXPECT_TRUE(sdk().storeSim()->Unconfirmed().empty());
    ExpectNeverLogged(receipt);
}

TEST_F(SampleShopTest, OnTheHuaweiFlavourTheShopConsumesThePurchaseItGot) {
    const std::string sim = SampleSim("shop-huawei.sim.json");
    const std::string purchase = Sdk::SimConfig::FromText(sim).java.huaweiPurchase.purchases.at("gem_pack").text;
    ASSERT_FALSE(purchase.empty());
    Use(sim);
    Session(true);
    EXPECT_TRUE(log_.Contains("Shop: HuaWei is ready, gem_pack costs 4,99 €"));
    EXPECT_TRUE(log_.Contains("Shop: confirmed the purchase of gem_pack"));
    const auto& calls = sdk().java().CallsWithArguments();
    ASSERT_FALSE(calls.empty());
    // Confirming on this store means consuming the purchase, and that has to be the last Java call
    // made. Its one argument must be the purchase text exactly as the simulation delivered it.
    EXPECT_EQ(calls.back().method, "com.zarvo.HuaWeiPurchaseHelper.consumeOwnedPurchase");
    EXPECT_EQ(calls.back().args, std::vector<std::string>{purchase});
    ExpectNeverLogged("sim-hw-purchase-token");
}

}  // namespace
