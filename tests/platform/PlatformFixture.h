#pragma once
// A runtime with its own data and settings folders, the SDK stand-ins built from a sim text and
// hooked into the frame, and a log capture.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "platform/PlatformUtils.h"
#include "platform/SdkHost.h"
#include "platform/SignInManager.h"
#include "sdk/Services.h"
#include "support/TempDir.h"

class PlatformFixture : public ::testing::Test {
protected:
    void SetUp() override {
        rt_.app().persistentDataPath = (dir_ / "data").string();
        rt_.app().settingsPath = (dir_ / "settings").string();
        std::filesystem::create_directories(dir_ / "data");
        std::filesystem::create_directories(dir_ / "settings");
        HostFramework::SignInManager::managers.clear();
        PlatformUtils::onGPlusLoginCallback = nullptr;
        PlatformUtils::onHuaWeiLoginCallback = nullptr;
        PlatformUtils::onFacebookLoginCallback = nullptr;
        // The default simulation, for tests that ask for nothing special; a test may call Use
        // again to replace it. The paths are set before this so that the services start with them
        // in place.
        Use("{}");
    }
    void TearDown() override {
        HostFramework::SignInManager::managers.clear();
        PlatformUtils::onGPlusLoginCallback = nullptr;
        PlatformUtils::onHuaWeiLoginCallback = nullptr;
        // Leaves the process-wide services with a default configuration instead of the last test's
        // simulation.
        Sdk::Services::Get().Configure(Sdk::SimConfig{});
    }

    void Use(const std::string& sim) { HostFramework::SdkHost::Start(Sdk::SimConfig::FromText(sim)); }
    void Frames(int n) { rt_.StepFrames(n); }
    Sdk::Services& sdk() { return Sdk::Services::Get(); }
    std::vector<Sdk::RecordedEvent> Events(const char* service) { return sdk().record().Events(service); }
    // No log line, filtered or not, may carry this text.
    void ExpectNeverLogged(const std::string& secret) {
        for (const auto& e : log_.Entries()) {
            EXPECT_EQ(e.text.find(secret), std::string::npos) << e.text;
            EXPECT_EQ(e.stack.find(secret), std::string::npos) << e.stack;
        }
    }

    // Members are destroyed in reverse order, so the folder and the log capture are still there
    // while the runtime shuts down.
    TestSupport::TempDir dir_;
    Engine::LogCapture log_;
    Engine::Runtime rt_;
};
