#include "app/Loom.h"

#include <chrono>
#include <exception>
#include <thread>

#include "engine/App.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/ThreadPool.h"

namespace HostFramework {

namespace {
std::mutex g_currentLock;
Loom* g_current = nullptr;  // _current
std::shared_ptr<void> g_currentQueues;

double GameTime() { return Engine::Runtime::Exists() ? Engine::Runtime::Current().clock().time : 0.0; }

// One failing action must not keep the rest of its batch from running.
void RunGuarded(const Loom::Action& action) {
    try {
        if (action) action();
    } catch (const std::exception& e) {
        Engine::Log::Exception(e.what());
    } catch (...) {
        Engine::Log::Exception("unknown error in a queued action");
    }
}
}  // namespace

void Loom::SetCurrent(Loom* loom) {
    std::lock_guard<std::mutex> lock(g_currentLock);
    g_current = loom;
    g_currentQueues = loom ? std::static_pointer_cast<void>(loom->queues_) : nullptr;
}

std::shared_ptr<Loom::Queues> Loom::CurrentQueues() {
    std::lock_guard<std::mutex> lock(g_currentLock);
    return std::static_pointer_cast<Queues>(g_currentQueues);
}

Loom* Loom::Current() {
    std::lock_guard<std::mutex> lock(g_currentLock);
    return g_current;
}

void Loom::Initialize(Engine::SceneObject* object) {
    if (initialized || !object || !Engine::GetApp().isPlaying) return;
    object->AddComponent<Loom>();
}

void Loom::Awake() {
    queues_->now = GameTime();
    SetCurrent(this);
    initialized = true;
}

void Loom::OnDisable() {
    std::lock_guard<std::mutex> lock(g_currentLock);
    if (g_current == this) {
        g_current = nullptr;
        g_currentQueues.reset();
    }
}

void Loom::OnDestroy() {
    OnDisable();
    initialized = false;
}

void Loom::QueueOnMainThread(Action action) { QueueOnMainThread(std::move(action), 0.0f); }

void Loom::QueueOnMainThread(Action action, float time) {
    auto q = CurrentQueues();
    if (!q) {
        Engine::Log::Warning("Loom: no main-thread queue, action dropped");
        return;
    }
    if (time != 0.0f) {
        std::lock_guard<std::mutex> lock(q->delayedLock);
        q->_delayed.push_back(DelayedQueueItem{q->now.load() + time, std::move(action)});
    } else {
        std::lock_guard<std::mutex> lock(q->actionsLock);
        q->_actions.push_back(std::move(action));
    }
}

void Loom::RunAsync(Action action) {
    // Claim a slot atomically, so that no more than maxThreads ever run at once.
    int n = numThreads.load();
    for (;;) {
        if (n >= maxThreads) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            n = numThreads.load();
            continue;
        }
        if (numThreads.compare_exchange_weak(n, n + 1)) break;
    }
    Engine::ThreadPool::Shared().Enqueue([action = std::move(action)] {
        try {
            if (action) action();
        } catch (...) {
        }
        numThreads.fetch_sub(1);
    });
}

void Loom::Update() {
    auto& q = *queues_;
    const double now = GameTime();
    q.now = now;
    _currentActions.clear();
    {
        std::lock_guard<std::mutex> lock(q.actionsLock);
        _currentActions.swap(q._actions);  // both keep their storage from frame to frame
    }
    for (auto& a : _currentActions) RunGuarded(a);
    _currentActions.clear();

    _currentDelayed.clear();
    {
        std::lock_guard<std::mutex> lock(q.delayedLock);
        auto keep = q._delayed.begin();
        for (auto it = q._delayed.begin(); it != q._delayed.end(); ++it) {
            if (it->time <= now) _currentDelayed.push_back(std::move(*it));
            else if (keep != it) *keep++ = std::move(*it);
            else ++keep;
        }
        q._delayed.erase(keep, q._delayed.end());
    }
    for (auto& d : _currentDelayed) RunGuarded(d.action);
    _currentDelayed.clear();
}

}  // namespace HostFramework
