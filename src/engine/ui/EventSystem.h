#pragma once
// Pointer input for the headless player: raycasts over the user-interface graphics and clicks
// injected at a screen position or on an object.
#include <glm/vec2.hpp>
#include <string_view>
#include <vector>

namespace Engine {
class SceneObject;
}

namespace Engine::UI {

class EventSystem {
public:
    // Objects with an active raycast-target graphic under the point, topmost first (higher canvas
    // sorting order first, then later in the hierarchy first).
    static std::vector<SceneObject*> RaycastAll(glm::vec2 screenPoint);
    // A click at a screen point: the topmost hit, or the nearest parent of it, that is a usable button.
    static bool ClickAt(glm::vec2 screenPoint);
    // A click on an object: its own button (or its nearest parent's), when usable.
    static bool Click(SceneObject* obj);
    // Finds an object by a path from a loaded root; "..." stands for any number of levels.
    static SceneObject* FindByPath(std::string_view path);
};

}  // namespace Engine::UI
