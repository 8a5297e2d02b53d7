#pragma once
// Real style tables in real bundles: a source tree with the tables at "Res/Config/<Name>.asset" and
// a fixed-advance font in "Res/Fonts", packed by shelltool into the packaged resources, and the
// resource facade registered, as the styled components find it in the product.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/AppFacade.h"
#include "engine/BundleTestSupport.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "resources/BundleManager.h"
#include "resources/ResourceManager.h"
#include "ui/style/ConfigDataUtil.h"

namespace StyleTest {

namespace fs = std::filesystem;
using namespace HostFramework;

inline const char* kTextData = R"({"type": "HostFramework.TextData", "types": [
  {"name": "Full", "textColor": "White", "font": {"asset": "Res/Fonts", "name": "Test"},
   "hasShadow": true, "shadowEffectColor": "Black", "shadowEffectDistance": [2, -2],
   "hasOutline": true, "outlineEffectColor": "Red", "outlineEffectDistance": [3, 4],
   "hasContentSizeFitter": true, "horizontalFit": 2, "verticalFit": 2,
   "hasGradient": true, "gradientTopColor": "Red", "gradientBottomColor": "Half"},
  {"name": "ShadowOutline", "textColor": "Red", "hasShadow": true, "shadowEffectColor": "Black",
   "shadowEffectDistance": [1, -1], "hasOutline": true, "outlineEffectColor": "White", "outlineEffectDistance": [2, 2]},
  {"name": "OutlineOnly", "textColor": "Half", "hasOutline": true, "outlineEffectColor": "Black", "outlineEffectDistance": [1, 1]},
  {"name": "Plain", "textColor": "Half"},
  {"name": "MinFit", "textColor": "Half", "hasContentSizeFitter": true, "horizontalFit": 1, "verticalFit": 0},
  {"name": "BadColour", "textColor": "Nope", "hasShadow": true, "shadowEffectColor": "Black"}]})";
inline const char* kColorData = R"({"type": "HostFramework.ColorData", "types": [
  {"name": "White", "color": [1, 1, 1, 1]},
  {"name": "Black", "color": [0, 0, 0, 1]},
  {"name": "Red", "color": [1, 0, 0, 1]},
  {"name": "Red", "color": [0, 1, 0, 1]},
  {"name": "Half", "color": [0.5, 0.25, 1, 0.5]}]})";
inline const char* kFontSizeData = R"({"type": "HostFramework.FontSizeData", "types": [
  {"name": "Big", "fontSize": 40}, {"name": "Small", "fontSize": 10}]})";

class StyleFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto& app = Engine::GetApp();
        app.persistentDataPath = (dir_ / "persist").string();
        app.packagePath = (dir_ / "package").string();
        fs::create_directories(dir_ / "persist");
        auto bundles = nlohmann::json::parse(R"([
            {"path": "Res/Fonts"}, {"path": "Res/Config/TextData.asset"}, {"path": "Res/Config/ColorData.asset"},
            {"path": "Res/Config/FontSizeData.asset"}])");
        const fs::path res = dir_ / "src/Assets/Zarvo/Res";
        AddSources(res, bundles);
        BundleTest::WriteFile(dir_ / "src/bundles.json", nlohmann::json{{"root", "Assets/Zarvo"}, {"bundles", bundles}}.dump());
        BundleTest::WriteFile(res / "Fonts/Test.font", R"({"size": 20, "lineHeight": 20, "defaultAdvance": 10})");
        BundleTest::WriteFile(res / "Config/TextData.asset", kTextData);
        BundleTest::WriteFile(res / "Config/ColorData.asset", kColorData);
        BundleTest::WriteFile(res / "Config/FontSizeData.asset", kFontSizeData);
        ASSERT_EQ(BundleTest::Pack(dir_ / "src", dir_ / "package/data"), 0);

        auto* go = Engine::SceneObject::Create("GameManager");
        go->DontDestroyOnLoad();
        rm_ = go->AddComponent<ResourceManager>();
        AppFacade::Instance().AddManager("ResourceManager", rm_);
        rm_->Initialize("data");
        ConfigDataUtil::ClearUICfg();
    }
    // More sources below "Assets/Zarvo/Res" for a suite's own tables and sprites, and their bundles.
    virtual void AddSources(const fs::path& /*res*/, nlohmann::json& /*bundles*/) {}
    void TearDown() override {
        ConfigDataUtil::ClearUICfg();
        BundleManager::UnloadAllAssetBundles(true);
        AppFacade::Instance().RemoveManager("ResourceManager");
    }

    // The packed bundle file of a table, to take away and bring back.
    fs::path TableBundle(const std::string& table) const {
        std::string lower = "res/config/" + table + ".asset";
        for (auto& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        return dir_ / "package/data" / (lower + BundleTest::kExt);
    }
    void Hide(const std::string& table) { fs::rename(TableBundle(table), TableBundle(table).string() + ".away"); }
    // The bundle layer keeps a bundle that failed to open; its clearing drops it, so the next load opens
    // the file again.
    void Restore(const std::string& table) {
        fs::rename(TableBundle(table).string() + ".away", TableBundle(table));
        rm_->Clear();
    }

    // An object with a text and a styled text, built as a template builds it (fields, then Awake).
    Engine::SceneObject* Styled(const std::string& nameType, const std::string& sizeName, const std::string& text = "abc",
                                nlohmann::json before = nlohmann::json::array()) {
        nlohmann::json components = {{{"type", "Engine.UI.RectTransform"}, {"fields", {{"sizeDelta", {200, 100}}}}},
                                     {{"type", "Engine.UI.Text"}, {"fields", {{"text", text}, {"fontSize", 14}}}}};
        for (auto& c : before) components.push_back(c);
        components.push_back({{"type", "HostFramework.CommonText"},
                              {"fields", {{"nameType", nameType}, {"fontSizeNameType", sizeName}}}});
        return Engine::Types::Instantiate({{"name", "Styled"}, {"components", components}});
    }
    static std::vector<std::string> Effects(const Engine::SceneObject* o) {
        std::vector<std::string> out;
        for (auto& c : o->components())
            if (!c->IsDestroyed()) out.emplace_back(c->TypeName());
        return out;
    }

    Engine::Runtime rt_;
    BundleTest::TempDir dir_;
    ResourceManager* rm_ = nullptr;
};

}  // namespace StyleTest
