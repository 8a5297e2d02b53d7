#pragma once
// The twelve style tables, each a data-asset kind of its own named after its table.
#include "ui/style/BaseCfgData.h"
#include "ui/style/StyleRecords.h"

namespace HostFramework {

#define HOST_STYLE_TABLE(Table, Record)                          \
    class Table : public BaseCfgData<Record> {                   \
        ENGINE_ASSET_KIND("HostFramework." #Table)               \
    public:                                                      \
        using BaseCfgData<Record>::BaseCfgData;                  \
    };

HOST_STYLE_TABLE(TextData, TextType)
HOST_STYLE_TABLE(ColorData, ColorType)
HOST_STYLE_TABLE(FontSizeData, FontSizeType)
HOST_STYLE_TABLE(BtnSizeData, BtnSizeType)
HOST_STYLE_TABLE(ProgressData, ProgressType)
HOST_STYLE_TABLE(BaseIconData, BaseIconType)
HOST_STYLE_TABLE(IconSizeData, IconSizeType)
HOST_STYLE_TABLE(ListItemSizeData, ListItemType)
HOST_STYLE_TABLE(ResTextData, ResTextType)
HOST_STYLE_TABLE(TextBtnHelperData, TextBtnHelperType)
HOST_STYLE_TABLE(TextCostBtnHelperData, TextCostBtnHelperType)
HOST_STYLE_TABLE(TextResBtnHelperData, TextResBtnHelperType)
#undef HOST_STYLE_TABLE

}  // namespace HostFramework
