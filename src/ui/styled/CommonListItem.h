#pragma once
// A list item: the style's background height, the width as authored.
#include "ui/style/ConfigDataUtil.h"
#include "ui/style/StyledComponent.h"

namespace HostFramework {

class CommonListItem : public StyledComponent<ListItemSizeData, &ConfigDataUtil::GetListItemSizeData> {
    ENGINE_TYPE_NAME("HostFramework.CommonListItem")
public:
    void Start() override { fit(false); }
    void fit(bool force);
};

}  // namespace HostFramework
