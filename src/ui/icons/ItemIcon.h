#pragma once
// An item's icon: scale container, count, level, unscale container, frame and corners.
#include "ui/icons/IconLayout.h"

namespace HostFramework {

class ItemIcon : public IconLayout {
    ENGINE_TYPE_NAME("HostFramework.ItemIcon")
public:
    Child scaleGo, unscaleGo, numText, levelText, BaseIcon, TopLeftGo, TopRightGo;
    void fit(bool force) override;
};

}  // namespace HostFramework
