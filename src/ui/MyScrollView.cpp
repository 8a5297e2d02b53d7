#include "ui/MyScrollView.h"

#include "engine/Types.h"

namespace HostFramework {

void MyScrollView::OnBeginDrag(Engine::UI::PointerEventData& e) {
    ScrollRect::OnBeginDrag(e);
    // Changed after the base handler, so during that call Dragging() still gives the old value.
    m_Dragging = true;
}

void MyScrollView::OnEndDrag(Engine::UI::PointerEventData& e) {
    ScrollRect::OnEndDrag(e);
    m_Dragging = false;
}

namespace {
const bool registered = [] {
    using S = MyScrollView;
    Engine::Types::Register<S>("HostFramework.MyScrollView")
        .Field("content", &S::content)
        .Field("viewport", &S::viewport)
        .Field("horizontal", &S::horizontal)
        .Field("vertical", &S::vertical);
    return true;
}();
}  // namespace

}  // namespace HostFramework
