#pragma once
// Built-in data a scene or object template can carry. Nothing in the shell reads it.
#include <map>
#include <string>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/core/Component.h"

namespace HostFramework {

class InternalData : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.InternalData")
public:
    InternalData();
    ~InternalData() override;

    // The last one constructed; when that one is destroyed this becomes null, even if an older one
    // still lives.
    static inline InternalData* instance = nullptr;
    std::map<std::string, std::string> strData;
    std::map<std::string, Engine::Ref<Engine::Template>> prefabData;
    std::vector<Engine::Ref<Engine::Template>> prefabs;
    // Set back to false by each instance's Start.
    static inline bool downloadEx = false;
    static inline bool obbex = false;
    std::string CENTER_HOST;

    void Start() override;

    std::string GetStrData(const std::string& key) const;
    Engine::Template* GetPrefabData(const std::string& key) const;
    static bool IsResComplete() { return true; }
    void InitData() {}
};

}  // namespace HostFramework
