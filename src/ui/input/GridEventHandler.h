#pragma once
// Turns a click into a cell of the tile grid on its object: the ray from the camera through the mouse
// position meets the grid's plane, and the cell there goes to clickHandler.
#include <functional>
#include <glm/vec3.hpp>
#include <string>

#include "engine/core/Component.h"
#include "engine/scene/Camera.h"

namespace HostFramework {

class GridEventHandler : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.GridEventHandler")
public:
    using ClickHandler = std::function<void(glm::ivec3 cellPos)>;

    Engine::Ref<Engine::Camera> cam;
    glm::vec3 tileMapNormal{0.f, 0.f, 1.f};
    ClickHandler clickHandler;

    void Start() override;
    // `screenPos` is not read: the click is where the mouse is now.
    void OnClick(glm::vec2 screenPos);

    static std::string CellText(glm::ivec3 cell);
};

}  // namespace HostFramework
