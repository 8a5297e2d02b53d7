#include "ui/lists/MyScrollView.h"

#include "engine/core/Types.h"

namespace HostFramework {

void MyScrollView::OnBeginDrag(Engine::UI::PointerEventData& e) {
    ScrollRect::OnBeginDrag(e);
    m_Dragging = true;
}

void MyScrollView::OnEndDrag(Engine::UI::PointerEventData& e) {
    ScrollRect::OnEndDrag(e);
    m_Dragging = false;
}

namespace {
const bool registered = [] {
    Engine::UI::ScrollRectFields(Engine::Types::Register<MyScrollView>("HostFramework.MyScrollView"));
    return true;
}();
}  // namespace

}  // namespace HostFramework
