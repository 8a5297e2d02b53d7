// The per-state core: registry slots released from any thread are freed on the main thread.
#include "engine/core/MainThread.h"
#include "lua/Lua.h"

namespace Lua {

void Core::Release(int slot) {
    if (!open.load(std::memory_order_acquire)) return;
    if (Engine::IsMainThread()) {
        luaL_unref(L, LUA_REGISTRYINDEX, slot);
        return;
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (open.load(std::memory_order_relaxed)) pending.push_back(slot);
}

size_t Core::DrainReleases() {
    std::vector<int> slots;
    {
        std::lock_guard<std::mutex> lock(mutex);
        slots.swap(pending);
    }
    if (open.load(std::memory_order_acquire))
        for (int s : slots) luaL_unref(L, LUA_REGISTRYINDEX, s);
    return slots.size();
}

}  // namespace Lua
