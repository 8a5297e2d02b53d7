#pragma once
// A player's icon: scale container, level badge and unscale container.
#include "ui/icons/IconLayout.h"

namespace HostFramework {

class UserIcon : public IconLayout {
    ENGINE_TYPE_NAME("HostFramework.UserIcon")
public:
    Child scaleGo, unscaleGo, levelBg;
    void fit(bool force) override;
};

}  // namespace HostFramework
