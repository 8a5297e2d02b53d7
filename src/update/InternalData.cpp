#include "update/InternalData.h"

#include "engine/core/Prefs.h"
#include "engine/core/Types.h"
#include "update/BootSettings.h"

namespace HostFramework {

InternalData::InternalData()
    : CENTER_HOST(std::string("http://") + BootSettings::CenterHost + ":10240/GlimmerdenCenter/gateway/json.php") {
    instance = this;
}

// An older component destroyed after a newer one was made must not clear the newer one's pointer.
InternalData::~InternalData() {
    if (instance == this) instance = nullptr;
}

void InternalData::Start() {
    auto& prefs = Engine::GetPrefs();
    (void)prefs.GetInt("FirstEnter");
    prefs.SetInt("FirstEnter", 1);
    prefs.Save();
    downloadEx = false;
}

// An unknown key and a stored empty text give the same answer.
std::string InternalData::GetStrData(const std::string& key) const {
    auto it = strData.find(key);
    return it == strData.end() ? std::string() : it->second;
}

Engine::Template* InternalData::GetPrefabData(const std::string& key) const {
    auto it = prefabData.find(key);
    return it == prefabData.end() ? nullptr : it->second.get();
}

namespace {
const bool registered = [] {
    Engine::Types::Register<InternalData>("HostFramework.InternalData")
        .Field("strData", &InternalData::strData);
    return true;
}();
}  // namespace

}  // namespace HostFramework
