#include "app/StartScene.h"

#include "app/Main.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace HostFramework {

void BuildStartScene(Engine::Scene& scene) {
    // The manager object exists before Main's first frame looks for it.
    auto* init = Engine::SceneObject::Create("init", &scene);
    auto* canvas = Engine::SceneObject::Create("ScreenCanvas2D", &scene);
    canvas->SetParent(init);
    // The root canvas of the screen's UI: canvases below it (for their own sorting order) keep their
    // rectangles.
    canvas->AddComponent<Engine::UI::Canvas>();
    Engine::SceneObject::Create("GameManager", &scene);
    init->AddComponent<Main>();
}

void RegisterStartScene() { Engine::Runtime::Current().scenes().RegisterBuiltIn("Start", BuildStartScene); }

}  // namespace HostFramework
