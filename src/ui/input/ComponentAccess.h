#pragma once
// The get-or-add and set-a-function operations the script-facing components share.
#include <string>
#include <utility>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "lua/Ref.h"

namespace HostFramework {

template <class T>
T* GetOrAdd(Engine::SceneObject* obj) {
    if (!obj) throw Engine::NullReference(std::string(T::StaticTypeName) + ".Get: no object");
    if (auto* c = obj->GetComponent<T>()) return c;
    return obj->AddComponent<T>();
}

// The object's component (added when missing) gets the function in field F.
template <class T, Lua::Function T::*F>
void SetFunction(Engine::SceneObject* obj, Lua::Function fn) {
    GetOrAdd<T>(obj)->*F = std::move(fn);
}

}  // namespace HostFramework
