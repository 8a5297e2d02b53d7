#include "ui/style/ConfigDataUtil.h"

#include "app/LuaHelper.h"
#include "engine/assets/AssetLink.h"
#include "engine/core/Log.h"
#include "resources/ResourceManager.h"

namespace HostFramework {

namespace {

struct Slots {
    Engine::Ref<TextData> text;
    Engine::Ref<ColorData> color;
    Engine::Ref<FontSizeData> fontSize;
    Engine::Ref<BtnSizeData> btnSize;
    Engine::Ref<ProgressData> progress;
    Engine::Ref<BaseIconData> baseIcon;
    Engine::Ref<IconSizeData> iconSize;
    Engine::Ref<ListItemSizeData> listItem;
    Engine::Ref<ResTextData> resText;
    Engine::Ref<TextBtnHelperData> textBtn;
    Engine::Ref<TextCostBtnHelperData> textCostBtn;
    Engine::Ref<TextResBtnHelperData> textResBtn;
    Engine::Ref<Engine::UI::Font> boldFont;
};
Slots& Cache() {
    static Slots s;
    return s;
}

template <class T>
std::string_view EntryNameOf() {
    // "HostFramework.TextData" -> "TextData"
    std::string_view full = T::StaticTypeName;
    return full.substr(full.find_last_of('.') + 1);
}

// Fills an empty slot and builds its map. A table that cannot be loaded is one error and leaves the
// slot empty, so the caller goes on without it and a later call loads again.
template <class T>
T* Get(Engine::Ref<T>& slot, bool buildMap) {
    if (!slot) {
        const std::string name(EntryNameOf<T>());
        slot = ConfigDataUtil::LoadAssetT<T>(name);
        if (!slot) {
            if (buildMap) Engine::Log::Error("style table " + name + " missing: " + ConfigDataUtil::getDataPath(name, false));
            return nullptr;
        }
        if (buildMap) slot->InitDic();
    }
    return slot.get();
}

}  // namespace

std::string ConfigDataUtil::getDataPath(const std::string& dataFile, bool isAbsolute) {
    std::string file = dataFile.ends_with(".asset") ? dataFile : dataFile + ".asset";
    return (isAbsolute ? absoluteConfigDir : configDir) + file;
}

Engine::Object* ConfigDataUtil::LoadTable(const std::string& asset, const Engine::AssetType& type) {
    auto* rm = LuaHelper::GetResManager();
    if (!rm) return nullptr;
    return rm->LoadAsset(getDataPath(asset, false), "", &type, LoadSource::Auto).get();
}

TextData* ConfigDataUtil::GetBaseTextData() { return Get(Cache().text, true); }
ColorData* ConfigDataUtil::GetBaseColorData() { return Get(Cache().color, true); }
FontSizeData* ConfigDataUtil::GetFontSizeData() { return Get(Cache().fontSize, false); }
BtnSizeData* ConfigDataUtil::GetBaseBtnData() { return Get(Cache().btnSize, true); }
ProgressData* ConfigDataUtil::GetBaseProgressData() { return Get(Cache().progress, true); }
BaseIconData* ConfigDataUtil::GetBaseIconData() { return Get(Cache().baseIcon, true); }
IconSizeData* ConfigDataUtil::GetBaseIconSizeData() { return Get(Cache().iconSize, true); }
ListItemSizeData* ConfigDataUtil::GetListItemSizeData() { return Get(Cache().listItem, true); }
ResTextData* ConfigDataUtil::GetResTextData() { return Get(Cache().resText, true); }
TextBtnHelperData* ConfigDataUtil::GetBaseTextBtnHelperData() { return Get(Cache().textBtn, true); }
TextCostBtnHelperData* ConfigDataUtil::GetBaseTextCostBtnHelperData() { return Get(Cache().textCostBtn, true); }
TextResBtnHelperData* ConfigDataUtil::GetBaseTextResBtnHelperData() { return Get(Cache().textResBtn, true); }

Engine::UI::Font* ConfigDataUtil::GetArialBDFont() {
    auto& slot = Cache().boldFont;
    if (!slot) slot = Engine::AssetResolver::Resolve("Fonts/arialbd", "", Engine::UI::Font::StaticAssetType()).As<Engine::UI::Font>();
    return slot.get();
}

void ConfigDataUtil::ClearUICfg() { Cache() = Slots{}; }

}  // namespace HostFramework
