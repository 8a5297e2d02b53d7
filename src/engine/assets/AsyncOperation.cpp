#include "engine/assets/AsyncOperation.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/core/Runtime.h"

namespace Engine {

// The operations in flight under one runtime (or outside any), in the order they were started.
struct AsyncOperation::InFlight {
    std::vector<std::shared_ptr<AsyncOperation>> ops;

    void StepAll() {
        const size_t count = ops.size();
        for (size_t i = 0; i < count && i < ops.size(); ++i) {
            // A step may start new operations (and grow the list), so hold this one by value.
            std::shared_ptr<AsyncOperation> op = ops[i];
            if (!op->done_) op->Step();
        }
        std::erase_if(ops, [](const std::shared_ptr<AsyncOperation>& op) { return op->done_; });
    }
};

AsyncOperation::InFlight* AsyncOperation::Current(bool make) {
    // Started where no runtime runs: only a StepAll made there too steps them.
    static InFlight outside;
    if (!Runtime::Exists()) return &outside;
    // Each runtime's list is held by the frame pump that steps it once a frame, so it ends with that
    // runtime's pumps, at its Shutdown. Runtimes may nest: one list each.
    static std::vector<std::pair<uint64_t, std::weak_ptr<InFlight>>> lists;
    std::erase_if(lists, [](const auto& entry) { return entry.second.expired(); });
    Runtime& rt = Runtime::Current();
    for (auto& [generation, list] : lists)
        if (generation == rt.generation()) return list.lock().get();
    if (!make) return nullptr;
    auto list = std::make_shared<InFlight>();
    rt.AddFramePump([list] { list->StepAll(); });
    lists.emplace_back(rt.generation(), list);
    return list.get();
}

void AsyncOperation::Start(std::shared_ptr<AsyncOperation> op) { Current(true)->ops.push_back(std::move(op)); }

void AsyncOperation::StepAll() {
    if (InFlight* list = Current(false)) list->StepAll();
}

size_t AsyncOperation::InFlightCount() {
    const InFlight* list = Current(false);
    return list ? list->ops.size() : 0;
}

void AsyncOperation::AbandonAll() {
    if (InFlight* list = Current(false)) list->ops.clear();
}

}  // namespace Engine
