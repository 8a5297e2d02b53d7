#pragma once
// The handle a caller gets on a load: a unique id and the task's progress, error, completion and
// result. Many handles may stand for one task; a handle holds no bundle reference of its own.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Waitable.h"
#include "resources/LoadSource.h"

namespace HostFramework {

class LoadTask;

class LoadTaskR : public Engine::Waitable {
public:
    // `retain` is accepted for callers that pass it and changes nothing.
    explicit LoadTaskR(std::shared_ptr<LoadTask> task, bool retain = false);

    const std::shared_ptr<LoadTask>& task() const { return task_; }
    int32_t taskID() const { return taskID_; }

    // The task's values; a handle whose task was forgotten (Unload) raises Engine::NullReference.
    const std::string& path() const;
    LoadSource source() const;
    Engine::Ref<Engine::Object> resource() const;
    float progress() const;
    const std::string& error() const;
    bool isDone() const;

    // The frame-spanning wait: keep waiting while the task is not done; no current value; reset
    // does nothing. A forgotten task ends the wait instead of failing every frame.
    bool IsDone() const override { return !task_ || isDone(); }
    bool MoveNext() const { return !IsDone(); }
    std::nullptr_t Current() const { return nullptr; }
    void Reset() {}

    void SetAllowSceneActivation();
    // Forgets the task; the bundle reference taken by the load stays.
    void Unload() { task_.reset(); }

    // The current slot, which only the scripts use. Reading it gives a new handle (new id) each time.
    static std::shared_ptr<LoadTaskR> current();
    static void SetCurrent(std::shared_ptr<LoadTask> task);
    static int32_t NextTaskID() { return s_NextTaskID; }

private:
    struct SlotTag {};
    LoadTaskR(SlotTag);
    static LoadTaskR& Slot();
    const LoadTask& Checked() const;

    static inline int32_t s_NextTaskID = 0;
    std::shared_ptr<LoadTask> task_;
    int32_t taskID_;
};

}  // namespace HostFramework
