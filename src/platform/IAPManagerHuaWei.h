#pragma once
// The Huawei purchase back end: drives the Java class com.zarvo.HuaWeiPurchaseHelper and receives
// its answers as messages to its object ("Singleton-IAPManagerHuaWei"). Purchase results that come
// before the scripts have sent their product list wait in a queue. Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/Singleton.h"

class IAPManagerHuaWei : public HostFramework::Singleton<IAPManagerHuaWei> {
    ENGINE_TYPE_NAME("IAPManagerHuaWei")
public:
    void Init(const std::string& productsStr);
    // A failing Java call (missing class or method) throws Sdk::JavaException to the caller.
    void Purchase(const std::string& productID, const std::string& developerPayload);
    void ConsumePurchase(const std::string& inAppPurchaseData);
    std::string GetLocalizedPriceString(const std::string& productID) const;

    void OnPuchaseInit(const std::string& jsonStr);
    void OnLoadProductList(const std::string& jsonStr);
    void OnPurchaseCallback(const std::string& jsonStr);

    bool ReceiveMessage(std::string_view method, const std::string& text) override;

private:
    void HandToScripts(const std::string& purchase);

    bool _inInit = false;
    bool _luaReady = false;
    bool _purchaseAvalible = false;
    int32_t _purcahseErrorCode = 0;
    bool _needLogin = false;
    std::map<std::string, std::string> _priceDic;
    std::vector<std::string> _itemsToVerifyOnline;
};
