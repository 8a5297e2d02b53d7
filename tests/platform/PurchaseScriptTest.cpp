// Purchases as the scripts make them: HostFramework.IAPHelper with script functions.
#include "PlatformFixture.h"
#include "platform/IAPHelper.h"
#include "support/ScriptHost.h"

using namespace HostFramework;

namespace {

class PurchaseScriptTest : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        host = std::make_unique<TestSupport::ScriptHost>(rt_);
    }
    void TearDown() override {
        IAPHelper::Reset();
        host.reset();
        PlatformFixture::TearDown();
    }
    std::unique_ptr<TestSupport::ScriptHost> host;
};

TEST_F(PurchaseScriptTest, CallsBeforeTheStoreIsReadyAreScriptErrorsThatSaySo) {
    Use(R"({"store": {"catalogue": [{"id": "gems"}]}})");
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
    Frames(2);
    host->Eval(R"(HostFramework.IAPHelper.BuyItem("gems", "player-1"))");
    Frames(2);
    EXPECT_EQ(host->Eval("return table.concat(events, ',')").AsText(), "ready $4.99,receipt 18");
    EXPECT_EQ(host->Eval("return lastReceipt").AsText(), "SCRIPT-RCPT-SECRET");
    EXPECT_EQ(host->Eval("return store").AsText(), "GooglePlay");
    EXPECT_TRUE(sdk().storeSim()->Unconfirmed().empty()) << "the script confirmed it";
    ExpectNeverLogged("SCRIPT-RCPT-SECRET");
}

}  // namespace
