#pragma once
// Which thread is the main thread: the one that game state, scripts and frame steps belong to.
namespace Engine {
// Marks the calling thread as the main thread (the runtime does this when it is created).
void SetMainThread();
bool IsMainThread();
}  // namespace Engine
