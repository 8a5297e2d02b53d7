#pragma once
// A hero's icon: scale container, level, unscale container, frame, corners and picture.
#include "ui/icons/IconLayout.h"

namespace HostFramework {

class HeroIcon : public IconLayout {
    ENGINE_TYPE_NAME("HostFramework.HeroIcon")
public:
    Child scaleGo, unscaleGo, levelText, BaseIcon, TopLeftGo, TopRightGo, IconImg;
    void fit(bool force) override;
};

}  // namespace HostFramework
