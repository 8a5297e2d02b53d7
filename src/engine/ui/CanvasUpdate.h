#pragma once
// The canvas update of the frame: layout first (content-size fitters, then layout groups; children
// before parents), then the rebuild of every dirty graphic. Root canvases run it after LateUpdate;
// tests and dumps run it on demand.
namespace Engine {
class SceneObject;
}

namespace Engine::UI {

class CanvasUpdate {
public:
    // The active part of one tree.
    static void Run(SceneObject* root);
    // Every loaded scene.
    static void RunAll();
};

}  // namespace Engine::UI
