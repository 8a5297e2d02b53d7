#pragma once
// The process-wide cache of the style tables: each table is loaded through the resource facade on
// first use from "Res/Config/<Name>.asset" and kept for the rest of the run (nothing empties it but
// ClearUICfg, which nothing calls). A table that cannot be loaded leaves its slot empty, so the next
// call tries again.
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Font.h"
#include "ui/style/StyleTables.h"

namespace HostFramework {

class ConfigDataUtil {
public:
    static constexpr const char* configDir = "Res/Config/";
    static constexpr const char* absoluteConfigDir = "Assets/Zarvo/Res/Config/";

    // "TextData" -> "Res/Config/TextData.asset"; the ".asset" test is case-sensitive.
    static std::string getDataPath(const std::string& dataFile, bool isAbsolute);
    // The table asset of that name through the registered resource manager, or nothing.
    template <class T>
    static T* LoadAssetT(const std::string& asset) {
        return dynamic_cast<T*>(LoadTable(asset, T::StaticAssetType()));
    }

    static TextData* GetBaseTextData();
    static ColorData* GetBaseColorData();
    // Missing is no error here: the map is built by the first lookup.
    static FontSizeData* GetFontSizeData();
    static BtnSizeData* GetBaseBtnData();
    static ProgressData* GetBaseProgressData();
    static BaseIconData* GetBaseIconData();
    static IconSizeData* GetBaseIconSizeData();
    static ListItemSizeData* GetListItemSizeData();
    static ResTextData* GetResTextData();
    static TextBtnHelperData* GetBaseTextBtnHelperData();
    static TextCostBtnHelperData* GetBaseTextCostBtnHelperData();
    static TextResBtnHelperData* GetBaseTextResBtnHelperData();
    static Engine::UI::Font* GetArialBDFont();
    static void ClearUICfg();

private:
    static Engine::Object* LoadTable(const std::string& asset, const Engine::AssetType& type);
};

}  // namespace HostFramework
