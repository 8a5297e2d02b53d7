#pragma once
// An object template (".prefab"): the JSON of a scene-object tree, instantiated by the scene code.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"

namespace Engine {

class Template : public Asset {
    ENGINE_ASSET_KIND("Engine.Template")
public:
    Template(std::string name, nlohmann::json tree) : Asset(std::move(name)), tree_(std::move(tree)) {}
    const nlohmann::json& tree() const { return tree_; }

private:
    nlohmann::json tree_;
};

}  // namespace Engine
