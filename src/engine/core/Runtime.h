#pragma once
// The frame loop: owns the scenes, the clock and the routine scheduler. One Step() is one frame:
//   physics steps due (each: FixedUpdate of every component, then routines waiting for a physics step);
//   Start of components not yet started; messages to named objects; actions posted to the main thread;
//   frame pumps; Update; routines waiting for the
//   next frame, for seconds or for a condition; tweens; LateUpdate; routines waiting for the end of the frame;
//   deferred destruction.
// Every hook and routine step runs inside an exception barrier that logs an exception entry.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/MainThread.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Tweens.h"

namespace Engine {

class Component;
class Prefs;

struct Clock {
    // The time scale a caller may set: from a standstill to a hundredfold.
    static constexpr double MaxTimeScale = 100;
    // A frame runs at most this many physics steps and drops the backlog beyond them, so no clock
    // setting can keep one frame from ending. Above the 1,667 that the largest scale needs in the
    // longest frame at the default step.
    static constexpr int MaxFixedStepsPerFrame = 2000;

    double time = 0;               // scaled game time
    double unscaledTime = 0;
    double deltaTime = 0;          // scaled
    double unscaledDeltaTime = 0;
    double timeScale = 1;
    double fixedDeltaTime = 0.02;
    double fixedTime = 0;
    double maximumDeltaTime = 1.0 / 3.0;
    double realtimeSinceStartup = 0;  // manual clock: sum of frame times; real clock: monotonic
    int64_t frameCount = 0;
    bool manual = true;

    // Refuses (Engine::ArgumentError) a scale that is not a number from 0 to MaxTimeScale.
    void SetTimeScale(double scale);
};

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static bool Exists();
    // Counts runtimes made in this process; process-wide caches keyed to one runtime compare it.
    uint64_t generation() const { return generation_; }

    Clock& clock() { return clock_; }
    App& app() { return app_; }
    SceneManager& scenes() { return *scenes_; }
    Prefs& prefs();
    // The playing tweens, advanced after the Update routines of each frame.
    Tweens& tweens() { return tweens_; }

    // One frame that took `dt` seconds (manual clock).
    void Step(double dt);
    void StepFrames(int n, double dt = 1.0 / 60.0);
    // The product loop on the real clock, paced to the target frame rate (unpaced when fast). Ends when
    // the application quits, after maxFrames (>0) or maxSeconds (>0), or when `stop` becomes true.
    void RunRealtime(int64_t maxFrames, double maxSeconds, bool fast, const std::atomic<bool>* stop);

    // Application quit: OnApplicationQuit of every component, then isQuitting.
    void Quit();
    void SetPaused(bool paused);
    // Quit hooks (when not yet run), then destruction of every object; the routines, tweens and frame
    // pumps (and what they hold) end here too.
    void Shutdown();

    // Finds the first loaded object with this name (root or not, active or not).
    SceneObject* FindObject(std::string_view name) const;
    template <class T>
    T* FindObjectOfType() const {
        return FindObjectOfType<T>([](const T&) { return true; });
    }
    // The first one, in the same order, for which keep(component) holds.
    template <class T, class Keep>
    T* FindObjectOfType(Keep&& keep) const {
        T* found = nullptr;
        ForEachComponent([&](Component* c) {
            if (found) return;
            if (auto* t = dynamic_cast<T*>(c); t && keep(*t)) found = t;
        });
        return found;
    }
    void ForEachComponent(const std::function<void(Component*)>& fn) const;

    // The way back to the main thread: any thread posts here (keep the pointer to post from another
    // thread; it outlives the runtime). Drained once a frame, after the messages to named objects.
    const std::shared_ptr<MainThreadQueue>& mainThreadQueue() const { return mainThreadQueue_; }

    // Work run once a frame before the components' Update (the input module and the like).
    int AddFramePump(std::function<void()> pump);
    void RemoveFramePump(int id);
    // The hand-over of the network's data to its requests, run each frame just ahead of the frame
    // pumps. Process-wide, as the requests are; the web layer sets it from its own registration.
    static void SetNetworkPump(void (*pump)());

    // Scheduler and bookkeeping used by components and objects.
    RoutineHandle StartRoutine(Component* host, std::coroutine_handle<> h, detail::PromiseBase* promise);
    void StopRoutine(const RoutineHandle& handle);
    void StopRoutinesOf(Component* host);
    void RegisterComponent(Component* c);
    void QueueStart(Component* c);
    void QueueDestroy(Object* obj);
    // Keeps a removed object alive until the end of the frame (it may be running a hook right now).
    void Bury(std::shared_ptr<Object> obj) { graveyard_.push_back(std::move(obj)); }
    uint64_t NextWaitSeq() { return ++waitSeq_; }
    size_t activeRoutineCount() const;

private:
    void ResumeRoutine(const std::shared_ptr<RoutineState>& s);
    void FinishRoutine(RoutineState& s);
    template <class Pred>
    void ResumeWhere(Pred pred);
    // One hook of every started, active and enabled component, in creation order; components made
    // meanwhile wait for the next frame.
    void RunStartedHook(void (Component::*hook)());

    // The phases of one frame, in the order Step runs them.
    void AdvanceClock(double dt);
    void RunFixedSteps();
    void RunPendingStarts();
    // Messages to named objects, actions posted to the main thread, the network pump, the frame pumps.
    void RunMainThreadWork();
    void RunFramePumps();
    // Routines waiting for the next frame, for seconds or for a condition.
    void ResumeFrameRoutines(int64_t frame);
    void AdvanceTweens(int64_t frame);
    void ResumeEndOfFrameRoutines();
    void RunDeferredDestroy();
    void Compact();

    Clock clock_;
    App app_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<Prefs> prefs_;
    Tweens tweens_;
    std::shared_ptr<MainThreadQueue> mainThreadQueue_ = std::make_shared<MainThreadQueue>();
    std::vector<Ref<Component>> components_;  // creation order
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<Object>> pendingDestroy_;
    std::vector<std::shared_ptr<Object>> graveyard_;
    std::vector<std::shared_ptr<RoutineState>> routines_;
    // A deque, so a pump added while the pumps run leaves the running one where it is. One removed
    // meanwhile gets id 0 and is dropped after the loop: it may be the one running.
    std::deque<std::pair<int, std::function<void()>>> pumps_;
    int nextPump_ = 1;
    int pumping_ = 0;  // loops running (a pump may step a frame)
    uint64_t waitSeq_ = 0;
    double fixedAccumulator_ = 0;
    bool quitHooksRun_ = false;
    bool shutDown_ = false;
    Runtime* previous_ = nullptr;
    uint64_t generation_ = 0;
};

}  // namespace Engine
