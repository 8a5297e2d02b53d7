#pragma once
// The base of every style record, and the plain layout record some of them embed.
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "lua/HostClass.h"

namespace HostFramework {

class BaseCfg {
public:
    virtual ~BaseCfg() = default;
    std::string name;
    std::string aliasName;  // for the authors; nothing here reads it
    // Reads the record's fields from its JSON object (absent fields keep their defaults).
    virtual void Read(const nlohmann::json& j);
};

struct LinearlayoutCfg {
    glm::vec2 spacing{0.f};
    std::vector<glm::vec2> offsets;
    bool isHorizontal = false;
    void Read(const nlohmann::json& j);
};

}  // namespace HostFramework

LUA_HOST_CLASS(HostFramework::BaseCfg);
