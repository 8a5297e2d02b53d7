#pragma once
// The main-thread action queue: any thread queues an action, now or after some seconds of game
// time, and the queue's frame step runs what is due on the main thread.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/Component.h"

namespace Engine {
class SceneObject;
}

namespace HostFramework {

class Loom : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.Loom")
public:
    using Action = std::function<void()>;
    struct DelayedQueueItem {
        double time;  // game time at which the action is due
        Action action;
    };

    static constexpr int maxThreads = 8;
    static inline std::atomic<int> numThreads{0};
    static inline bool initialized = false;

    // Adds the queue to the object unless one is alive (only while the application plays).
    static void Initialize(Engine::SceneObject* object);
    static Loom* Current();

    // From any thread. Without a live queue the action is dropped with a warning.
    static void QueueOnMainThread(Action action);
    static void QueueOnMainThread(Action action, float time);
    // Runs the action on the thread pool, at most maxThreads at a time; its errors are swallowed.
    static void RunAsync(Action action);

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    // Shared with the queuing threads, so a queue call racing the component's end never touches a
    // freed component.
    struct Queues {
        std::mutex actionsLock;
        std::vector<Action> _actions;
        std::mutex delayedLock;
        std::vector<DelayedQueueItem> _delayed;
        std::atomic<double> now{0};  // game time as of the last frame step
    };
    static std::shared_ptr<Queues> CurrentQueues();
    static void SetCurrent(Loom* loom);

    std::shared_ptr<Queues> queues_ = std::make_shared<Queues>();
    std::vector<Action> _currentActions;
    std::vector<DelayedQueueItem> _currentDelayed;
};

}  // namespace HostFramework
