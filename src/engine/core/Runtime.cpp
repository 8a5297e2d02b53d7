#include "engine/core/Runtime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/core/Component.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Messages.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneObject.h"

namespace Engine {

namespace {

Runtime* g_current = nullptr;
uint64_t g_generation = 0;
// Set while static objects are made, before any frame runs.
void (*g_networkPump)() = nullptr;

}  // namespace

RoutineState::~RoutineState() {
    if (root) root.destroy();
}

namespace detail {

RoutineState& WaitingState(PromiseBase& promise) {
    if (!promise.state) throw std::logic_error("a routine waited without being started by a component");
    return *promise.state;
}
uint64_t NextWaitSeq() { return Runtime::Current().NextWaitSeq(); }
int64_t CurrentFrame() { return Runtime::Current().clock().frameCount; }
double ScaledTimeNow() { return Runtime::Current().clock().time; }
double RealTimeNow() { return Runtime::Current().clock().realtimeSinceStartup; }

}  // namespace detail

Runtime::Runtime() : scenes_(std::make_unique<SceneManager>()), previous_(g_current) {
    g_current = this;
    generation_ = ++g_generation;
    SetMainThread();
    ClearMessages();
}

Runtime::~Runtime() {
    Shutdown();
    if (g_current == this) g_current = previous_;
}

Runtime& Runtime::Current() {
    if (!g_current) throw NullReference("no engine runtime");
    return *g_current;
}

bool Runtime::Exists() { return g_current != nullptr; }

void Clock::SetTimeScale(double scale) {
    if (!(scale >= 0 && scale <= MaxTimeScale))  // NaN fails both
        throw ArgumentError("timeScale must be from 0 to " + std::to_string(int(MaxTimeScale)));
    timeScale = scale;
}

App& GetApp() { return Runtime::Current().app(); }

Prefs& Runtime::prefs() {
    if (!prefs_) prefs_ = std::make_unique<Prefs>(app_.SettingsFolder() + "/prefs.sqlite");
    return *prefs_;
}

Prefs& GetPrefs() { return Runtime::Current().prefs(); }

void Runtime::RegisterComponent(Component* c) { components_.emplace_back(c); }

void Runtime::QueueStart(Component* c) {
    if (!c->started_) pendingStart_.emplace_back(c);
}

void Runtime::QueueDestroy(Object* obj) {
    if (obj) pendingDestroy_.emplace_back(obj);
}

void Runtime::SetNetworkPump(void (*pump)()) { g_networkPump = pump; }

int Runtime::AddFramePump(std::function<void()> pump) {
    pumps_.emplace_back(nextPump_, std::move(pump));
    return nextPump_++;
}

void Runtime::RemoveFramePump(int id) {
    if (pumping_ == 0) {
        std::erase_if(pumps_, [id](auto& p) { return p.first == id; });
        return;
    }
    for (auto& p : pumps_)
        if (p.first == id) p.first = 0;
}

RoutineHandle Runtime::StartRoutine(Component* host, std::coroutine_handle<> h, detail::PromiseBase* promise) {
    auto s = std::make_shared<RoutineState>();
    s->host = Ref<Component>(host);
    s->root = h;
    s->leaf = h;
    s->rootPromise = promise;
    promise->state = s.get();
    routines_.push_back(s);
    ResumeRoutine(s);
    return RoutineHandle(s);
}

void Runtime::FinishRoutine(RoutineState& s) {
    if (s.rootPromise && s.rootPromise->error && s.done) {
        Guard([&] { std::rethrow_exception(s.rootPromise->error); });
    }
    s.done = true;
    s.wait = WaitKind::None;
    s.pred = nullptr;
    if (s.root) {
        auto root = std::exchange(s.root, {});
        s.rootPromise = nullptr;
        root.destroy();
    }
}

void Runtime::ResumeRoutine(const std::shared_ptr<RoutineState>& s) {
    if (s->done) return;
    if (!s->host || s->stopRequested) {
        FinishRoutine(*s);
        return;
    }
    s->wait = WaitKind::None;
    s->pred = nullptr;
    s->running = true;
    s->leaf.resume();
    s->running = false;
    if (s->done || s->stopRequested) FinishRoutine(*s);
}

void Runtime::StopRoutine(const RoutineHandle& handle) {
    auto s = handle.state();
    if (!s || s->done) return;
    if (s->running) s->stopRequested = true;
    else FinishRoutine(*s);
}

void Runtime::StopRoutinesOf(Component* host) {
    for (size_t i = 0; i < routines_.size(); ++i) {
        auto s = routines_[i];
        if (s->done || s->host.raw() != host) continue;
        if (s->running) s->stopRequested = true;
        else FinishRoutine(*s);
    }
}

size_t Runtime::activeRoutineCount() const {
    return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(), [](auto& s) { return !s->done; }));
}

template <class Pred>
void Runtime::ResumeWhere(Pred pred) {
    const uint64_t phaseSeq = waitSeq_ + 1;
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineState* s = routines_[i].get();
        if (s->done || s->running || s->wait == WaitKind::None) continue;
        if (!s->host) {
            FinishRoutine(*s);
            continue;
        }
        if (s->seq >= phaseSeq) continue;
        bool ready = false;
        Guard([&] { ready = pred(*s); });
        if (ready) {
            auto keep = routines_[i];
            ResumeRoutine(keep);
        }
    }
}

void Runtime::RunStartedHook(void (Component::*hook)()) {
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i].get();
        if (c && c->started_ && c->isActiveAndEnabled()) Guard([&] { (c->*hook)(); });
    }
}

void Runtime::AdvanceClock(double dt) {
    // Not std::clamp: a maximum below zero would be undefined there. A NaN frame time counts as none.
    dt = std::max(0.0, std::min(dt, clock_.maximumDeltaTime));
    clock_.unscaledDeltaTime = dt;
    clock_.deltaTime = dt * clock_.timeScale;
    clock_.time += clock_.deltaTime;
    clock_.unscaledTime += dt;
    if (clock_.manual) clock_.realtimeSinceStartup += dt;
    ++clock_.frameCount;
}

void Runtime::RunFixedSteps() {
    const double step = clock_.fixedDeltaTime;
    if (!(step > 0) || !std::isfinite(step)) return;  // no step length, no physics steps
    fixedAccumulator_ = std::max(0.0, fixedAccumulator_ + clock_.deltaTime);  // a NaN or backward frame adds none
    for (int steps = 0; fixedAccumulator_ >= step - 1e-9; ++steps) {
        if (steps == Clock::MaxFixedStepsPerFrame || !std::isfinite(fixedAccumulator_)) {
            // Catching up would take longer than a frame should: the game time left over is dropped.
            fixedAccumulator_ = 0;
            break;
        }
        fixedAccumulator_ -= step;
        clock_.fixedTime += step;
        RunStartedHook(&Component::FixedUpdate);
        ResumeWhere([](RoutineState& s) { return s.wait == WaitKind::FixedStep; });
    }
}

void Runtime::RunPendingStarts() {
    // Those still inactive wait in the list.
    const size_t n = pendingStart_.size();
    size_t keep = 0;
    for (size_t i = 0; i < n; ++i) {
        Component* c = pendingStart_[i].get();
        if (!c || c->started_) continue;
        if (c->isActiveAndEnabled()) {
            c->started_ = true;
            Guard([&] { c->Start(); });
        } else {
            pendingStart_[keep++] = pendingStart_[i];
        }
    }
    // Entries appended by Start hooks follow the kept ones.
    for (size_t i = n; i < pendingStart_.size(); ++i) pendingStart_[keep++] = pendingStart_[i];
    pendingStart_.resize(keep);
}

void Runtime::RunMainThreadWork() {
    DeliverMessages();
    mainThreadQueue_->Drain(clock_.time);
    if (g_networkPump) Guard(g_networkPump);
    RunFramePumps();
}

void Runtime::RunFramePumps() {
    // A pump may add one (the input module starts its own on first use); it runs in this loop too.
    ++pumping_;
    for (size_t i = 0; i < pumps_.size(); ++i) {
        auto& entry = pumps_[i];
        if (entry.first != 0) Guard([&] { entry.second(); });
    }
    if (--pumping_ == 0) std::erase_if(pumps_, [](auto& p) { return p.first == 0; });
}

void Runtime::ResumeFrameRoutines(int64_t frame) {
    ResumeWhere([&](RoutineState& s) {
        switch (s.wait) {
            case WaitKind::NextFrame: return s.frame < frame;
            case WaitKind::Seconds: return s.frame < frame && clock_.time >= s.until;
            case WaitKind::RealSeconds: return s.frame < frame && clock_.realtimeSinceStartup >= s.until;
            case WaitKind::Until: return !s.pred || s.pred();
            default: return false;
        }
    });
}

void Runtime::AdvanceTweens(int64_t frame) {
    Guard([&] { tweens_.Advance(clock_.deltaTime, frame); });
}

void Runtime::ResumeEndOfFrameRoutines() {
    ResumeWhere([](RoutineState& s) { return s.wait == WaitKind::EndOfFrame; });
}

void Runtime::RunDeferredDestroy() {
    // Destruction may queue more destruction; run until quiet.
    while (!pendingDestroy_.empty()) {
        auto batch = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (auto& r : batch)
            if (Object* o = r.get()) DestroyImmediate(o);
    }
}

void Runtime::Compact() {
    std::erase_if(components_, [](const Ref<Component>& r) { return !r; });
    std::erase_if(routines_, [](const std::shared_ptr<RoutineState>& s) { return s->done && !s->running; });
    graveyard_.clear();
}

void Runtime::Step(double dt) {
    if (shutDown_) return;
    AdvanceClock(dt);
    RunFixedSteps();
    RunPendingStarts();
    RunMainThreadWork();
    RunStartedHook(&Component::Update);
    scenes_->AdvanceAsync();
    // One frame number for the routines and the tweens, even if one of them steps a frame of its own.
    const int64_t frame = clock_.frameCount;
    ResumeFrameRoutines(frame);
    AdvanceTweens(frame);
    RunStartedHook(&Component::LateUpdate);
    ResumeEndOfFrameRoutines();
    RunDeferredDestroy();
    Compact();
}

void Runtime::StepFrames(int n, double dt) {
    for (int i = 0; i < n && !shutDown_; ++i) Step(dt);
}

void Runtime::RunRealtime(int64_t maxFrames, double maxSeconds, bool fast, const std::atomic<bool>* stop) {
    using clock = std::chrono::steady_clock;
    clock_.manual = false;
    const auto start = clock::now();
    auto last = start;
    int64_t frames = 0;
    for (;;) {
        if (stop && stop->load()) break;
        if (app_.quitRequested) break;
        if (maxFrames > 0 && frames >= maxFrames) break;
        auto now = clock::now();
        double elapsed = std::chrono::duration<double>(now - start).count();
        if (maxSeconds > 0 && elapsed >= maxSeconds) break;
        const int fps = app_.targetFrameRate > 0 ? app_.targetFrameRate : 60;
        const double frameTime = 1.0 / fps;
        double dt = fast ? frameTime : std::chrono::duration<double>(now - last).count();
        if (frames == 0 && !fast) dt = frameTime;
        last = now;
        clock_.realtimeSinceStartup = elapsed;
        Step(dt);
        ++frames;
        if (!fast) {
            auto next = now + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(frameTime));
            std::this_thread::sleep_until(next);
        }
    }
}

void Runtime::ForEachComponent(const std::function<void(Component*)>& fn) const {
    for (auto& r : components_)
        if (Component* c = r.get(); c && c->gameObject()) fn(c);
}

void Runtime::Quit() {
    if (quitHooksRun_) return;
    quitHooksRun_ = true;
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = components_[i].get()) Guard([&] { c->OnApplicationQuit(); });
    app_.isQuitting = true;
}

void Runtime::SetPaused(bool paused) {
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = components_[i].get(); c && c->awoken()) Guard([&] { c->OnApplicationPause(paused); });
}

void Runtime::Shutdown() {
    if (shutDown_) return;
    Runtime* saved = g_current;
    g_current = this;
    Quit();
    RunDeferredDestroy();
    scenes_->DestroyAll();
    RunDeferredDestroy();
    for (auto& s : routines_) FinishRoutine(*s);
    routines_.clear();
    tweens_.Clear();
    // The pumps go too, with what they hold (the operations in flight under this runtime). One that
    // is running now is dropped after its loop.
    if (pumping_ == 0) pumps_.clear();
    else
        for (auto& p : pumps_) p.first = 0;
    mainThreadQueue_->Clear();
    graveyard_.clear();
    components_.clear();
    pendingStart_.clear();
    prefs_.reset();
    shutDown_ = true;
    g_current = saved;
}

SceneObject* Runtime::FindObject(std::string_view name) const {
    std::function<SceneObject*(SceneObject*)> dfs = [&](SceneObject* o) -> SceneObject* {
        if (o->name() == name) return o;
        for (auto& c : o->children())
            if (auto* f = dfs(c.get())) return f;
        return nullptr;
    };
    for (Scene* s : scenes_->loadedScenes())
        for (auto& r : s->roots())
            if (!r->IsDestroyed())
                if (auto* f = dfs(r.get())) return f;
    return nullptr;
}

}  // namespace Engine
