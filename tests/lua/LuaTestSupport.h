#pragma once
// Shared pieces of the binding layer's tests: a temporary script folder on the search patterns.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lua/Lua.h"
#include "support/TempDir.h"

namespace LuaTest {

inline std::string PreludeDir() { return std::string(SHELL_SOURCE_DIR) + "/sample/package/Lua/Binding"; }

// The shared temporary folder, with the shorthands the script tests use.
class TempDir : public TestSupport::TempDir {
public:
    std::string Path() const { return str(); }
    std::string Write(const std::string& rel, const std::string& content) const {
        TestSupport::WriteFile(path() / rel, content);
        return (path() / rel).string();
    }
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
