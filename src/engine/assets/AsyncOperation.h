#pragma once
// An engine operation that runs across frames (opening a bundle, loading an asset or a scene).
// Operations advance only when the frame loop calls StepAll, once per frame, so a request started
// in one frame completes at a later frame step, never inside the call that started it.
#include <memory>
#include <vector>

#include "engine/core/Waitable.h"

namespace Engine {

class AsyncOperation : public Waitable {
public:
    ~AsyncOperation() override = default;

    bool isDone() const { return done_; }
    float progress() const { return progress_; }
    bool IsDone() const override { return done_; }

    // Advances every operation in flight by one step, in the order they were started; operations
    // started during the walk take their first step in the next call. Main thread only.
    static void StepAll();
    static size_t InFlightCount();
    // Drops every operation in flight without completing it (a new runtime, tests).
    static void AbandonAll();

    // Puts an operation in flight; its first Step comes with the next StepAll.
    static void Start(std::shared_ptr<AsyncOperation> op);

protected:
    // One frame of work. Call Complete() when finished; the operation then leaves the flight list.
    virtual void Step() = 0;
    void Complete() {
        progress_ = 1.0f;
        done_ = true;
    }
    float progress_ = 0.0f;

private:
    bool done_ = false;
};

}  // namespace Engine
