#pragma once
// Engine classes that the scripts see as host objects without being engine objects or waitable
// handles. The engine knows nothing of the scripts, so they are declared here; Class.h includes
// this header, so every registration sees them.
#include "lua/HostClass.h"

namespace Engine::UI {
class BaseEventData;
class PointerEventData;
}  // namespace Engine::UI

LUA_HOST_CLASS(Engine::UI::BaseEventData);
LUA_HOST_CLASS(Engine::UI::PointerEventData);
