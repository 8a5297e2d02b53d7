#pragma once
// A button background: the style's sprite and its pixel height; the width stays as authored and is
// checked against the 10-unit grid (an error "<name> not fit" when off it, the style applied anyway).
#include "ui/style/ConfigDataUtil.h"
#include "ui/style/StyledComponent.h"

namespace HostFramework {

class BtnBgSelector : public StyledComponent<BtnSizeData, &ConfigDataUtil::GetBaseBtnData> {
    ENGINE_TYPE_NAME("HostFramework.BtnBgSelector")
public:
    void fit(bool force);

private:
    std::string _nameType;  // declared by the authors' tools; nothing reads it
};

}  // namespace HostFramework
