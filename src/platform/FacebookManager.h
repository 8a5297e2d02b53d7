#pragma once
// App events, purchases and app activation through the social SDK, which it starts at creation.
#include <optional>
#include <string>

#include "app/Singleton.h"

namespace HostFramework {

class FacebookManager : public Singleton<FacebookManager> {
    ENGINE_TYPE_NAME("HostFramework.FacebookManager")
public:
    // Makes the singleton exist (which starts the SDK).
    static void init();

    void Awake() override;
    void OnHideGame(bool isGameShown);

    void LogPurchase(const std::string& paramsJson);
    void LogCustomEvent(const std::string& eventName);
    void LogCustomEventWithParams(const std::string& eventName, const std::optional<std::string>& paramsJson);
};

}  // namespace HostFramework
