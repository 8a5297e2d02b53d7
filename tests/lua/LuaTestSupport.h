#pragma once
// Shared pieces of the binding layer's tests: a temporary script folder on the search patterns.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "lua/Lua.h"

namespace LuaTest {

inline std::string PreludeDir() { return std::string(SHELL_SOURCE_DIR) + "/sample/package/Lua/Binding"; }

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("luatest-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string Path() const { return path_.string(); }
    std::string Write(const std::string& rel, const std::string& content) const {
        auto p = path_ / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }

private:
    std::filesystem::path path_;
};

// A state whose patterns are a temporary folder, then the prelude folder.
class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        Lua::SearchPaths::Clear();
        Lua::SearchPaths::AddPath(dir.Path());
        Lua::SearchPaths::AddPath(PreludeDir());
        state = std::make_unique<Lua::State>();
        state->BindClasses();
    }
    void TearDown() override {
        state.reset();
        Lua::SearchPaths::Clear();
    }
    // Runs a chunk and gives its first result.
    Lua::Value Eval(const std::string& code) {
        auto v = state->DoString(code, "=test");
        return v.empty() ? Lua::Value() : v[0];
    }

    TempDir dir;
    std::unique_ptr<Lua::State> state;
};

}  // namespace LuaTest
