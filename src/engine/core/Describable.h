#pragma once
// A component that can tell its state for the UI dump (gameshell --dump-ui).
#include <nlohmann/json.hpp>

namespace Engine {

class Describable {
public:
    virtual ~Describable() = default;
    // Adds the component's state to its entry of the dump.
    virtual void Describe(nlohmann::ordered_json& out) const = 0;
};

}  // namespace Engine
