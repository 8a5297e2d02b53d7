#pragma once
// An engine operation that runs across frames (opening a bundle, loading an asset or a scene).
// Operations advance only when the frame loop steps them, once per frame before the components'
// Update, so a request started in one frame completes at a later frame step, never inside the call
// that started it. They belong to the runtime current when they start and end with its Shutdown
// (dropped, not completed): no other runtime steps them.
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

    // These act on the operations of the current runtime (with none, on those started outside any).
    // Advances every operation in flight by one step, in the order they were started; operations
    // started during the walk take their first step in the next call. Main thread only.
    static void StepAll();
    static size_t InFlightCount();
    // Drops every operation in flight without completing it (between runs of a test or benchmark).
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
    struct InFlight;
    // The list of the current runtime; with `make`, one is made (and hooked into its frame loop).
    static InFlight* Current(bool make);

    bool done_ = false;
};

}  // namespace Engine
