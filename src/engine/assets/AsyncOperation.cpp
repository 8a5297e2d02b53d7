#include "engine/assets/AsyncOperation.h"

#include <cstdint>

#include "engine/core/Runtime.h"

namespace Engine {

namespace {
std::vector<std::shared_ptr<AsyncOperation>>& InFlight() {
    static std::vector<std::shared_ptr<AsyncOperation>> ops;
    return ops;
}
}  // namespace

void AsyncOperation::Start(std::shared_ptr<AsyncOperation> op) {
    // The frame loop steps the operations once a frame, before the components' Update; hook into
    // each new runtime the first time an operation starts under it.
    static uint64_t pumpedGeneration = 0;
    if (Runtime::Exists() && Runtime::Current().generation() != pumpedGeneration) {
        pumpedGeneration = Runtime::Current().generation();
        Runtime::Current().AddFramePump([] { StepAll(); });
    }
    InFlight().push_back(std::move(op));
}

void AsyncOperation::StepAll() {
    auto& ops = InFlight();
    const size_t count = ops.size();
    for (size_t i = 0; i < count && i < ops.size(); ++i) {
        // A step may start new operations (and grow the list), so hold this one by value.
        std::shared_ptr<AsyncOperation> op = ops[i];
        if (!op->done_) op->Step();
    }
    size_t out = 0;
    for (size_t i = 0; i < ops.size(); ++i)
        if (!ops[i]->done_) {
            if (out != i) ops[out] = std::move(ops[i]);
            ++out;
        }
    ops.resize(out);
}

size_t AsyncOperation::InFlightCount() { return InFlight().size(); }

void AsyncOperation::AbandonAll() { InFlight().clear(); }

}  // namespace Engine
