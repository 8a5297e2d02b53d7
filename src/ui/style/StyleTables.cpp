#include "ui/style/StyleTables.h"

#include "lua/Class.h"
#include "lua/ValueTypes.h"

namespace HostFramework {

#define HOST_STYLE_TABLE_KIND(Table) ENGINE_DEFINE_ASSET_KIND(Table, "HostFramework." #Table, Engine::DataAsset)
HOST_STYLE_TABLE_KIND(TextData)
HOST_STYLE_TABLE_KIND(ColorData)
HOST_STYLE_TABLE_KIND(FontSizeData)
HOST_STYLE_TABLE_KIND(BtnSizeData)
HOST_STYLE_TABLE_KIND(ProgressData)
HOST_STYLE_TABLE_KIND(BaseIconData)
HOST_STYLE_TABLE_KIND(IconSizeData)
HOST_STYLE_TABLE_KIND(ListItemSizeData)
HOST_STYLE_TABLE_KIND(ResTextData)
HOST_STYLE_TABLE_KIND(TextBtnHelperData)
HOST_STYLE_TABLE_KIND(TextCostBtnHelperData)
HOST_STYLE_TABLE_KIND(TextResBtnHelperData)
#undef HOST_STYLE_TABLE_KIND

namespace {

const bool kinds = [] {
    Engine::DataAsset::Register<TextData>();
    Engine::DataAsset::Register<ColorData>();
    Engine::DataAsset::Register<FontSizeData>();
    Engine::DataAsset::Register<BtnSizeData>();
    Engine::DataAsset::Register<ProgressData>();
    Engine::DataAsset::Register<BaseIconData>();
    Engine::DataAsset::Register<IconSizeData>();
    Engine::DataAsset::Register<ListItemSizeData>();
    Engine::DataAsset::Register<ResTextData>();
    Engine::DataAsset::Register<TextBtnHelperData>();
    Engine::DataAsset::Register<TextCostBtnHelperData>();
    Engine::DataAsset::Register<TextResBtnHelperData>();
    return true;
}();

Lua::Registration reg([] {
    using ColorTable = BaseCfgData<ColorType>;
    Lua::Class<BaseCfg>("HostFramework.BaseCfg")
        .Property("name", &BaseCfg::name)
        .Property("aliasName", &BaseCfg::aliasName)
        .Constructor<>();
    Lua::Class<ColorType>("HostFramework.ColorType").Base<BaseCfg>().Property("color", &ColorType::color).Constructor<>();
    // Records the scripts receive from the styled text's lists.
    Lua::Class<TextType>("HostFramework.TextType").Base<BaseCfg>();
    Lua::Class<FontSizeType>("HostFramework.FontSizeType").Base<BaseCfg>();
    Lua::Class<ColorTable>("HostFramework.BaseCfgData_ColorType")
        .Base<Engine::Object>()
        .Method("GetDataByValue", &ColorTable::GetDataByValue)
        .Method("InitDic", &ColorTable::InitDic)
        .Property("types", &ColorTable::types)
        .Property("dict", &ColorTable::dict)
        .Factory([] { return Lua::Owned<ColorTable>{std::make_shared<ColorData>("ColorData")}; });
    Lua::Class<ColorData>("HostFramework.ColorData")
        .Base<ColorTable>()
        .Factory([] { return Lua::Owned<ColorData>{std::make_shared<ColorData>("ColorData")}; });
});

}  // namespace
}  // namespace HostFramework
