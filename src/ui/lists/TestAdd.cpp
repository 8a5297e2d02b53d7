#include "ui/lists/TestAdd.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/ui/InputModule.h"
#include "ui/lists/RecyclingListView.h"

namespace HostFramework {

void TestAdd::Update() {
    const bool down = Engine::UI::InputModule::Current().GetKey("a");
    const bool pressed = down && !wasDown_;
    wasDown_ = down;
    if (!pressed) return;
    auto* list = gameObject()->GetComponent<RecyclingListView>();
    if (!list) throw Engine::NullReference("TestAdd: no list");
    ++list->totalCount;
    list->RefillCells(0, false, 0, false, false);
}

namespace {
const bool registered = [] {
    Engine::Types::Register<TestAdd>("HostFramework.TestAdd");
    return true;
}();
}  // namespace

}  // namespace HostFramework
