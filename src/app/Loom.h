#pragma once
// The main-thread action queue: any thread queues an action, now or after some seconds of game
// time, and it runs on the main thread in the runtime's drain of its main-thread queue: immediate
// actions first, then the delayed ones that are due, each group in queue order.
#include <atomic>
#include <functional>
#include <memory>

#include "engine/core/Component.h"

namespace Engine {
class MainThreadQueue;
class SceneObject;
}  // namespace Engine

namespace HostFramework {

class Loom : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.Loom")
public:
    using Action = std::function<void()>;

    static constexpr int maxThreads = 8;
    static inline std::atomic<int> numThreads{0};
    static inline bool initialized = false;

    // Adds the queue to the object unless one is alive (only while the application plays).
    static void Initialize(Engine::SceneObject* object);
    static Loom* Current();

    // From any thread. Without a live queue the action is dropped with a warning. Actions still
    // waiting when the queue goes away are dropped with it.
    static void QueueOnMainThread(Action action);
    static void QueueOnMainThread(Action action, float time);
    // Runs the action on the thread pool, at most maxThreads at a time; its errors are swallowed.
    static void RunAsync(Action action);

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    static void SetCurrent(Loom* loom);

    std::shared_ptr<Engine::MainThreadQueue> queue_;
};

}  // namespace HostFramework
