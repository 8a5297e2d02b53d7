#pragma once
// The sizes layout reads from an object: its enabled layout element where that gives a value, else
// its layout group's, else the largest of its graphics' preferred sizes (text from its advances, an
// image from its sprite; 0 without any); a preferred size is never below the minimum.
namespace Engine {
class SceneObject;
}

namespace Engine::UI {

class LayoutUtility {
public:
    // axis 0: width, 1: height.
    static float GetMinSize(const SceneObject* obj, int axis);
    static float GetPreferredSize(const SceneObject* obj, int axis);
};

}  // namespace Engine::UI
