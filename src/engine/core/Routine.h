#pragma once
// Frame-spanning routines as C++20 coroutines. A routine is hosted by a component, runs to its first
// wait when started, and stops with its host; stopping destroys the coroutine frame, so RAII releases
// what it held. A routine awaiting another one runs it nested and resumes in the same frame it ends.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "engine/core/Object.h"
#include "engine/core/Waitable.h"

namespace Engine {

class Component;

enum class WaitKind { None, NextFrame, EndOfFrame, FixedStep, Seconds, RealSeconds, Until };

namespace detail {
struct PromiseBase;
}

// Scheduler record of one started (top-level) routine.
struct RoutineState {
    Ref<Component> host;
    std::coroutine_handle<> root;
    detail::PromiseBase* rootPromise = nullptr;
    std::coroutine_handle<> leaf;  // innermost suspended coroutine
    WaitKind wait = WaitKind::None;
    double until = 0;
    std::function<bool()> pred;
    uint64_t seq = 0;     // when the wait was registered, to keep it out of the phase that is running
    int64_t frame = 0;    // frame in which the wait was registered
    bool done = false;
    bool running = false;
    bool stopRequested = false;
    ~RoutineState();
};

// Handle of a started routine; it can be waited on and stopped.
class RoutineHandle : public Waitable {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool IsDone() const override {
        auto s = state_.lock();
        return !s || s->done;
    }
    std::shared_ptr<RoutineState> state() const { return state_.lock(); }

private:
    std::weak_ptr<RoutineState> state_;
};

namespace detail {

struct PromiseBase {
    RoutineState* state = nullptr;
    std::coroutine_handle<> parent;
    std::exception_ptr error;

    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            PromiseBase& p = h.promise();
            if (p.parent) {
                if (p.state) p.state->leaf = p.parent;
                return p.parent;
            }
            if (p.state) p.state->done = true;
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() { error = std::current_exception(); }
};

// Registers the wait of the routine that owns `promise` and returns it.
RoutineState& WaitingState(PromiseBase& promise);
uint64_t NextWaitSeq();
int64_t CurrentFrame();
double ScaledTimeNow();
double RealTimeNow();

template <class T>
struct ValueHolder {
    std::optional<T> value;
    void return_value(T v) { value = std::move(v); }
    T take() { return std::move(*value); }
};
template <>
struct ValueHolder<void> {
    void return_void() {}
    void take() {}
};

}  // namespace detail

template <class T = void>
class [[nodiscard]] Routine {
public:
    struct promise_type : detail::PromiseBase, detail::ValueHolder<T> {
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }

    // Awaited by another routine: runs nested in the parent's schedule.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) {
        auto& cp = h_.promise();
        cp.parent = parent;
        cp.state = parent.promise().state;
        if (cp.state) cp.state->leaf = h_;
        return h_;
    }
    T await_resume() {
        if (!h_) throw NullReference("awaited an empty routine");
        auto& p = h_.promise();
        if (p.error) std::rethrow_exception(p.error);
        return p.take();
    }

    Handle release() { return std::exchange(h_, {}); }
    explicit operator bool() const { return static_cast<bool>(h_); }

private:
    Handle h_;
};

// A plain wait of the routine that awaits it. Name a predicate that owns something (captures a
// shared_ptr by value) before awaiting Until with it: g++ 12 can destroy owning temporaries of a
// co_await expression twice.
struct WaitAwaiter {
    WaitKind kind;
    double amount = 0;
    std::function<bool()> pred;

    bool await_ready() const { return kind == WaitKind::Until && pred && pred(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
        RoutineState& s = detail::WaitingState(h.promise());
        s.leaf = h;
        s.wait = kind;
        s.seq = detail::NextWaitSeq();
        s.frame = detail::CurrentFrame();
        s.pred = std::move(pred);
        if (kind == WaitKind::Seconds) s.until = detail::ScaledTimeNow() + amount;
        if (kind == WaitKind::RealSeconds) s.until = detail::RealTimeNow() + amount;
    }
    void await_resume() const noexcept {}
};

inline WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0, nullptr}; }
inline WaitAwaiter EndOfFrame() { return {WaitKind::EndOfFrame, 0, nullptr}; }
inline WaitAwaiter FixedStep() { return {WaitKind::FixedStep, 0, nullptr}; }
inline WaitAwaiter Seconds(double s) { return {WaitKind::Seconds, s, nullptr}; }
inline WaitAwaiter RealSeconds(double s) { return {WaitKind::RealSeconds, s, nullptr}; }
inline WaitAwaiter Until(std::function<bool()> pred) { return {WaitKind::Until, 0, std::move(pred)}; }
// Waits until a host handle is done; the handle must outlive the wait.
inline WaitAwaiter WaitFor(const Waitable& w) {
    return {WaitKind::Until, 0, [&w] { return w.IsDone(); }};
}
inline WaitAwaiter WaitFor(std::shared_ptr<const Waitable> w) {
    return {WaitKind::Until, 0, [w = std::move(w)] { return !w || w->IsDone(); }};
}

}  // namespace Engine
