#include "engine/core/Messages.h"

#include <mutex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace Engine {

namespace {
struct Pending {
    std::string object, method, text;
};
std::mutex g_mutex;
std::vector<Pending> g_queue;
}  // namespace

void SendMessage(const std::string& objectName, const std::string& method, const std::string& text) {
    std::lock_guard lock(g_mutex);
    g_queue.push_back({objectName, method, text});
}

void ClearMessages() {
    std::lock_guard lock(g_mutex);
    g_queue.clear();
}

bool SendMessageNow(SceneObject* target, std::string_view method, const std::string& text) {
    if (!target) return false;
    bool handled = false;
    // A copy: a receiver may add or remove components.
    auto comps = target->components();
    for (auto& c : comps) {
        if (c->IsDestroyed()) continue;
        // A receiver that failed still received it.
        if (!Guard([&] { handled = c->ReceiveMessage(method, text) || handled; })) handled = true;
    }
    return handled;
}

void DeliverMessages() {
    std::vector<Pending> batch;
    {
        std::lock_guard lock(g_mutex);
        if (g_queue.empty()) return;
        batch.swap(g_queue);
    }
    auto& rt = Runtime::Current();
    for (auto& m : batch) {
        SceneObject* target = rt.FindObject(m.object);
        if (!target) {
            Log::Warning("SendMessage: no object named " + m.object);
            continue;
        }
        if (!SendMessageNow(target, m.method, m.text)) Log::Warning("SendMessage " + m.method + " has no receiver on " + m.object);
    }
}

}  // namespace Engine
