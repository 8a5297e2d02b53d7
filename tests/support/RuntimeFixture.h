#pragma once
// A test over a runtime on the manual clock whose package, data and settings folders lie in a
// temporary folder of the test's own: <dir>/package, <dir>/persist and <dir>/settings (none is made;
// a test writes what it needs).
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Runtime.h"
#include "support/TempDir.h"

namespace TestSupport {

class RuntimeFixture : public ::testing::Test {
protected:
    RuntimeFixture() {
        auto& app = rt.app();
        app.packagePath = (dir / "package").string();
        app.persistentDataPath = (dir / "persist").string();
        app.settingsPath = (dir / "settings").string();
    }

    TempDir dir;  // first: outlives the runtime
    Engine::Runtime rt;
};

}  // namespace TestSupport
