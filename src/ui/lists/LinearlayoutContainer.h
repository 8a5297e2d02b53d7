#pragma once
// A small row or column: lays its objects out by their preferred sizes with the spacing and offsets
// of `cfg`, and takes the total as its size and its layout element's preferred size.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "ui/style/BaseCfg.h"

namespace HostFramework {

class LinearlayoutContainer : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.LinearlayoutContainer")
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    std::vector<Engine::Ref<Engine::SceneObject>> objects;
    LinearlayoutCfg cfg;

    void fit();
};

}  // namespace HostFramework
