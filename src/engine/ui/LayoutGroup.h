#pragma once
// Rows and columns: a layout group sizes the active children of its object to their preferred sizes
// and places them one after another from its top left corner, with `spacing` between.
// Its own preferred size is the sum along the axis (with the spacings) and the largest across it.
#include "engine/core/Component.h"
#include "engine/core/Describable.h"

namespace Engine::UI {

class HorizontalOrVerticalLayoutGroup : public Component, public Describable {
    ENGINE_TYPE_NAME("Engine.UI.HorizontalOrVerticalLayoutGroup")
public:
    float spacing = 0.f;

    // 0: a row, 1: a column.
    virtual int axis() const = 0;
    // The group's own preferred size on an axis (0 width, 1 height).
    float PreferredSize(int along) const;
    // Places the children (the layout step of the canvas update).
    void SetLayout();
    void Describe(nlohmann::ordered_json& out) const override;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ENGINE_TYPE_NAME("Engine.UI.HorizontalLayoutGroup")
public:
    int axis() const override { return 0; }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ENGINE_TYPE_NAME("Engine.UI.VerticalLayoutGroup")
public:
    int axis() const override { return 1; }
};

}  // namespace Engine::UI
