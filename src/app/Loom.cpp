#include "app/Loom.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "engine/core/App.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ThreadPool.h"

namespace HostFramework {

namespace {
// Held while an action is posted, so that once the queue is no longer current nothing more is
// posted for it.
std::mutex g_currentLock;
Loom* g_current = nullptr;  // _current
std::shared_ptr<Engine::MainThreadQueue> g_currentQueue;
}  // namespace

void Loom::SetCurrent(Loom* loom) {
    std::lock_guard<std::mutex> lock(g_currentLock);
    g_current = loom;
    g_currentQueue = loom ? loom->queue_ : nullptr;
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
    queue_ = Engine::Runtime::Current().mainThreadQueue();
    SetCurrent(this);
    initialized = true;
}

void Loom::OnDisable() {
    std::lock_guard<std::mutex> lock(g_currentLock);
    // A component that is no longer the current one must not disconnect its successor.
    if (g_current == this) {
        g_current = nullptr;
        g_currentQueue.reset();
    }
}

void Loom::OnDestroy() {
    OnDisable();
    // Posts carry the component as their owner, which is the key for this cancel. Withdrawing the
    // queue first ensures that nothing new is posted for this owner afterwards.
    if (queue_) queue_->Cancel(this);
    initialized = false;
}

void Loom::QueueOnMainThread(Action action) { QueueOnMainThread(std::move(action), 0.0f); }

void Loom::QueueOnMainThread(Action action, float time) {
    {
        std::lock_guard<std::mutex> lock(g_currentLock);
        if (g_currentQueue) {
            if (time != 0.0f) g_currentQueue->PostAfterSeconds(time, std::move(action), g_current);
            else g_currentQueue->Post(std::move(action), g_current);
            return;
        }
    }
    Engine::Log::Warning("Loom: no main-thread queue, action dropped");
}

void Loom::RunAsync(Action action) {
    // Claim a slot atomically, so that no more than maxThreads ever run at once.
    int n = numThreads.load();
    for (;;) {
        // With 8 actions claimed the caller itself waits here, polling every millisecond, so a
        // call from the main thread can stall the frame.
        if (n >= maxThreads) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            n = numThreads.load();
            continue;
        }
        // A failed exchange reloads n, so the limit is tested again before the next try.
        if (numThreads.compare_exchange_weak(n, n + 1)) break;
    }
    Engine::ThreadPool::Shared().Enqueue([action = std::move(action)] {
        // The guard keeps an error from skipping the decrement below, which would lose the slot
        // for good.
        if (action) Engine::Guard(action, Engine::IgnoreError);
        numThreads.fetch_sub(1);
    });
}

}  // namespace HostFramework
