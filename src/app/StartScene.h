#pragma once
// The start scene, built in code: the entry component Main, "init" with the canvas "ScreenCanvas2D",
// and the manager object "GameManager".
#include "engine/core/Scene.h"

namespace HostFramework {
void BuildStartScene(Engine::Scene& scene);
// Registers the start scene as the built-in scene "Start".
void RegisterStartScene();
}  // namespace HostFramework
