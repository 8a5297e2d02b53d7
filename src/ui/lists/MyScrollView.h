#pragma once
// A scroll rectangle that tells whether the pointer is dragging it (read by a pull-to-refresh control).
#include "engine/ui/ScrollRect.h"

namespace HostFramework {

class MyScrollView : public Engine::UI::ScrollRect {
    ENGINE_TYPE_NAME("HostFramework.MyScrollView")
public:
    bool Dragging() const { return m_Dragging; }
    void OnBeginDrag(Engine::UI::PointerEventData& e) override;
    void OnEndDrag(Engine::UI::PointerEventData& e) override;

private:
    bool m_Dragging = false;
};

}  // namespace HostFramework
