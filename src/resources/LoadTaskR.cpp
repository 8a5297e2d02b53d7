/*
 * Forwards a handle's questions to its task and numbers the handles from one shared counter. Every
 * forwarded call passes through Checked, which turns a forgotten task into an exception instead of
 * a null access.
 */
#include "resources/LoadTaskR.h"

#include "resources/LoadTask.h"

namespace HostFramework {

LoadTaskR& LoadTaskR::Slot() {
    // Made before any other handle, so it takes id 0 and the first load's handle id 1.
    static LoadTaskR slot{SlotTag{}};
    return slot;
}

LoadTaskR::LoadTaskR(SlotTag) : taskID_(s_NextTaskID++) {}

LoadTaskR::LoadTaskR(std::shared_ptr<LoadTask> task, bool /*retain*/) : task_(std::move(task)) {
    // Run for its side effect: the slot must draw its id before this handle draws one. The slot
    // uses the tag constructor, which does not come back here.
    Slot();
    taskID_ = s_NextTaskID++;
}

const LoadTask& LoadTaskR::Checked() const {
    if (!task_) throw Engine::NullReference("the load handle has no task");
    return *task_;
}

const std::string& LoadTaskR::path() const { return Checked().path; }
LoadSource LoadTaskR::source() const { return Checked().source; }
Engine::Ref<Engine::Object> LoadTaskR::resource() const { return Checked().resource; }
float LoadTaskR::progress() const { return Checked().progress(); }
const std::string& LoadTaskR::error() const { return Checked().error(); }
bool LoadTaskR::isDone() const { return Checked().isDone(); }

void LoadTaskR::SetAllowSceneActivation() {
    // Called only for its exception; the reference it returns is const, so the call goes through
    // task_.
    Checked();
    task_->SetAllowSceneActivation();
}

std::shared_ptr<LoadTaskR> LoadTaskR::current() { return std::make_shared<LoadTaskR>(Slot().task_); }

void LoadTaskR::SetCurrent(std::shared_ptr<LoadTask> task) { Slot().task_ = std::move(task); }

}  // namespace HostFramework
