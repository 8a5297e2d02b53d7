#include "engine/MainThread.h"

#include <atomic>
#include <thread>

namespace Engine {
namespace {
std::atomic<std::thread::id> g_main{std::this_thread::get_id()};
}
void SetMainThread() { g_main = std::this_thread::get_id(); }
bool IsMainThread() { return g_main.load() == std::this_thread::get_id(); }
}  // namespace Engine
