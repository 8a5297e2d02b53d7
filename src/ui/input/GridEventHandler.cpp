#include "ui/input/GridEventHandler.h"

#include <cmath>
#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/scene/TileGrid.h"
#include "engine/ui/InputModule.h"
#include "engine/util/VectorColorJson.h"
#include "lua/Lua.h"
#include "lua/ValueTypes.h"
#include "ui/input/Algorithm.h"

namespace HostFramework {

std::string GridEventHandler::CellText(glm::ivec3 cell) {
    return "(" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ", " + std::to_string(cell.z) + ")";
}

void GridEventHandler::Start() {
    ClickHandler before = std::move(clickHandler);
    clickHandler = [before = std::move(before)](glm::ivec3 cell) {
        if (before) before(cell);
        Engine::Log::Info(CellText(cell));
    };
    auto text = [](bool b) { return b ? "True" : "False"; };
    Engine::Log::Info(std::string("HexLinedraw_ReturnsCorrectLine #1:") + text(Algorithm::InRange({0, 0}, {2, 0}, 1)));
    Engine::Log::Info(std::string("HexLinedraw_ReturnsCorrectLine #2:") + text(Algorithm::InRange({0, 0}, {0, 0}, 1)));
}

void GridEventHandler::OnClick(glm::vec2 /*screenPos*/) {
    Engine::Log::Info("OnClick:");
    Engine::Camera* camera = cam.get();
    if (!camera) throw Engine::NullReference("GridEventHandler: no camera on " + gameObject()->name());
    const glm::vec2 mouse = Engine::UI::InputModule::Current().mousePosition();
    const glm::vec3 eye = camera->gameObject()->position();
    const glm::vec3 w = camera->ScreenToWorldPoint({mouse.x, mouse.y, camera->nearClipPlane});
    const glm::vec3 toward = w - eye;
    const float len = glm::length(toward);
    const glm::vec3 d = len > 1e-5f ? toward / len : glm::vec3(0.f);
    const glm::vec3 p = gameObject()->position();
    const float along = glm::dot(tileMapNormal, d);
    const float t = glm::dot(tileMapNormal, eye - p) / along;
    // A ray along the plane (or no ray at all) never meets it: no cell rather than one of an
    // infinite point.
    if (along == 0.f || !std::isfinite(t)) {
        Engine::Log::Warning("GridEventHandler: the click ray does not cross the grid's plane");
        return;
    }
    const glm::vec3 hit = eye - d * t;
    auto* grid = gameObject()->GetComponent<Engine::Grid>();
    if (!grid) throw Engine::NullReference("GridEventHandler: no grid on " + gameObject()->name());
    const glm::ivec3 cell = grid->WorldToCell(hit);
    if (clickHandler) clickHandler(cell);
}

namespace {
const bool registered = [] {
    Engine::Types::Register<GridEventHandler>("HostFramework.GridEventHandler")
        .Field("cam", &GridEventHandler::cam)
        .Field("tileMapNormal", [](Engine::Component& c, const nlohmann::json& v, const Engine::FieldContext&) {
            static_cast<GridEventHandler&>(c).tileMapNormal = Engine::ReadVec3(v);
        });
    return true;
}();

Lua::Registration reg([] {
    Lua::Class<GridEventHandler>("HostFramework.GridEventHandler")
        .Base<Engine::Component>()
        .Property("cam", &GridEventHandler::cam)
        .Property("tileMapNormal", &GridEventHandler::tileMapNormal)
        // A script's handler replaces the whole delegate; cells reach it as {x, y, z}.
        .Property("clickHandler", [](GridEventHandler& g) { return bool(g.clickHandler); },
                  [](GridEventHandler& g, Lua::Function f) {
                      if (!f) {
                          g.clickHandler = nullptr;
                          return;
                      }
                      g.clickHandler = [f = std::move(f)](glm::ivec3 cell) { f.Call(glm::vec3(cell)); };
                  })
        .Method("OnClick", &GridEventHandler::OnClick);
});
}  // namespace

}  // namespace HostFramework
