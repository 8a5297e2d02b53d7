#pragma once
// A development aid: the key "a" adds one item to the list on its object and shows it from the top.
#include "engine/core/Component.h"

namespace HostFramework {

class RecyclingListView;

class TestAdd : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.TestAdd")
public:
    void Update() override;

private:
    bool wasDown_ = false;
};

}  // namespace HostFramework
