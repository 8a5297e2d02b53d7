#pragma once
// A manager object with the script host and the game manager on a manual clock, and a package
// folder with the prelude and whatever scripts a test writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/AppFacade.h"
#include "app/GameManager.h"
#include "app/LuaManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "lua/Lua.h"
#include "resources/ResourceManager.h"
#include "support/TempDir.h"

namespace LuaHostTest {

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        HostFramework::AppFacade::Instance().RemoveAllManger();
        HostFramework::GameManager::initialize = false;
        Lua::SearchPaths::Clear();
        rt.app().persistentDataPath = (tmp / "persist").string();
        rt.app().packagePath = (tmp / "package").string();
        std::filesystem::create_directories(tmp / "package/Lua");
        std::filesystem::copy(std::string(SHELL_SOURCE_DIR) + "/sample/package/Lua/Binding", tmp / "package/Lua/Binding");
        managers = Engine::SceneObject::Create("GameManager");
        auto& facade = HostFramework::AppFacade::Instance();
        facade.AddManager<HostFramework::LuaManager>("LuaManager");
        facade.AddManager<HostFramework::ResourceManager>("ResourceManager");
        lua = facade.GetManager<HostFramework::LuaManager>("LuaManager");
    }
    void TearDown() override {
        if (auto* rm = HostFramework::AppFacade::resourceManager()) rm->Clear();
        HostFramework::AppFacade::Instance().RemoveAllManger();
        HostFramework::GameManager::initialize = false;
        Lua::SearchPaths::Clear();
    }
    void Script(const std::string& rel, const std::string& code) { TestSupport::WriteFile(tmp / "package/Lua" / rel, code); }
    void Patch(const std::string& rel, const std::string& code) { TestSupport::WriteFile(tmp / "persist/data/Lua" / rel, code); }
    Lua::Value Eval(const std::string& code) {
        auto v = lua->lua->DoString(code, "=test");
        return v.empty() ? Lua::Value() : v[0];
    }

    TestSupport::TempDir tmp;
    Engine::Runtime rt;
    Engine::SceneObject* managers = nullptr;
    HostFramework::LuaManager* lua = nullptr;
};

}  // namespace LuaHostTest
