#pragma once
// A whole boot on the manual clock: a package with the cover bundle and the boot text table, the
// start scene's "init"/"ScreenCanvas2D", the real managers on the registry, and a local update
// server whose version reply and archive a test can change while the boot runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ZipFixture.h"
#include "app/AppFacade.h"
#include "app/EventManager.h"
#include "app/GameManager.h"
#include "app/LuaManager.h"
#include "app/ThreadManager.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/web/WebRequest.h"
#include "network/TcpManager.h"
#include "resources/ResourceManager.h"
#include "support/PollUntil.h"
#include "support/RuntimeFixture.h"
#include "support/TempDir.h"
#include "support/UpdateServer.h"
#include "update/ConfirmBox.h"
#include "update/LanguageModel.h"
#include "update/LoadingUI.h"
#include "update/MD5Helper.h"
#include "update/ProcUpdateClient.h"
#include "update/UpdateServices.h"
#include "update/VersionInfo.h"
#include "update/VersionManager.h"

namespace BootTest {

namespace fs = std::filesystem;
using namespace HostFramework;
using TestSupport::ReadFile;
using TestSupport::WriteFile;
using Msg = VersionManager::Message;

inline fs::path FixtureFile(const std::string& name) { return fs::path(SHELL_SOURCE_DIR) / "tests/fixtures/boot" / name; }

inline std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The packaged resources the boot reads: the manifest bundle "data", the cover's bundle and the
// boot text table (a test may replace it before the first message).
inline void WritePackage(const fs::path& pkg, const std::string& languageText) {
    const std::string bundle = Lower(ProcUpdateClient::kCoverBundle) + ".bundle";
    fs::create_directories((pkg / "data" / bundle).parent_path());
    TestSupport::BuildZip(pkg / "data" / bundle, {{ProcUpdateClient::kCoverAsset, ReadFile(FixtureFile("LoadingLayer.prefab"))}});
    TestSupport::BuildZip(pkg / "data/data", {{std::string(Engine::AssetBundleManifest::kEntryName), "{\"" + bundle + "\": []}"}});
    WriteFile(pkg / LanguageModel::kTablePath, languageText);
}

class BootFixture : public TestSupport::RuntimeFixture {
protected:
    void SetUp() override {
        auto& app = rt.app();
        fs::create_directories(app.persistentDataPath);
        WritePackage(dir / "package", ReadFile(FixtureFile("language.txt")));
        // The script host's prelude, as the sample package ships it.
        std::filesystem::create_directories(dir / "package/Lua");
        std::filesystem::copy(std::filesystem::path(SHELL_SOURCE_DIR) / "sample/package/Lua/Binding", dir / "package/Lua/Binding",
                              std::filesystem::copy_options::recursive);
        WriteFile(dir / "package/res/internal/configurl.txt", "{\"downLoadServerUrl\": \"" + server.Base() + "\"}");

        LanguageModel::ResetInstance();
        VersionInfo::clientVersion = 1;
        VersionManager::useMobileData = false;
        VersionManager::pauseDownload = false;

        auto* init = Engine::SceneObject::Create("init");
        Engine::SceneObject::Create("ScreenCanvas2D")->SetParent(init);
        Engine::SceneObject::Create("GameManager");
        auto& facade = AppFacade::Instance();
        facade.AddManager<VersionManager>("VersionManager");
        facade.AddManager<LuaManager>("LuaManager");
        facade.AddManager<ResourceManager>("ResourceManager");
        facade.AddManager<ThreadManager>("ThreadManager");
        facade.AddManager<GameManager>("GameManager");
        facade.AddManager<EventManager>("EventManager");
        facade.AddManager<TcpManager>("TCP");
        gm = AppFacade::gameManager();
        vm = AppFacade::versionManager();

        recorder = EventCallback([this](const std::any& p) {
            if (auto* m = std::any_cast<VersionManager::MessageStruct>(&p)) messages.push_back(m->e);
        });
        AppFacade::eventManager()->RegisterEvent(VersionManager::EVENT_NAME, recorder);
    }
    void TearDown() override {
        // The bundle caches are process-wide; leave none open for the next test or for exit.
        if (auto* rm = AppFacade::resourceManager()) rm->Clear();
    }

    void Boot() { gm->ChangeState(std::make_shared<ProcUpdateClient>(), false); }

    // One frame; a change of the current state is appended to `states`.
    void Frame(double dt = 1.0 / 60.0) {
        rt.Step(dt);
        std::string now = gm->CurrentState() ? gm->CurrentState()->type().value_or("") : "";
        if (states.empty() || states.back() != now) states.push_back(now);
    }
    // Frames until pred holds; the server answers on its own thread, so the wait is bounded in real time.
    // While a transfer runs the frames take no clock time: the local server is never idle by the game's
    // clock, however slowly a loaded machine lets it answer.
    bool FramesUntil(const std::function<bool()>& pred, double dt = 1.0 / 60.0) {
        if (TestSupport::PollUntil(pred, [&] { Frame(Engine::WebRequest::ActiveCount() > 0 ? 0.0 : dt); },
                                   std::chrono::seconds(20)))
            return true;
        auto entries = log.Entries();
        for (size_t i = entries.size() > 40 ? entries.size() - 40 : 0; i < entries.size(); ++i)
            ADD_FAILURE() << "log: " << entries[i].text;
        return false;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    std::string State() const { return gm->CurrentState() ? gm->CurrentState()->type().value_or("") : ""; }
    size_t VersionRequests() const { return log.Count("Get Version Request: "); }
    bool Saw(Msg m) const { return std::find(messages.begin(), messages.end(), m) != messages.end(); }

    Engine::SceneObject* Canvas() const { return rt.FindObject("init")->Find("ScreenCanvas2D"); }
    std::vector<Engine::SceneObject*> Covers() const {
        std::vector<Engine::SceneObject*> out;
        for (auto& c : Canvas()->children())
            if (c->name() == "LoadingBg" && !c->IsDestroyed()) out.push_back(c.get());
        return out;
    }
    Engine::SceneObject* Find(const std::string& path) const { return Engine::UI::EventSystem::FindByPath(path); }
    std::string TextAt(const std::string& path) const {
        auto* o = Find(path);
        auto* t = o ? o->GetComponent<Engine::UI::Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    bool BoxShown() const {
        auto* box = Find("LoadingBg/ConfirmBox");
        return box && box->activeInHierarchy();
    }
    bool Click(const std::string& path) { return Engine::UI::EventSystem::Click(Find(path)); }

    // An archive with one script file, and its lower-case digest.
    std::pair<std::string, std::string> MakeArchive(const std::string& script) {
        const fs::path zip = dir / "build.zip";
        TestSupport::BuildZip(zip, {{"Lua/Game.lua", script}});
        std::string bytes = ReadFile(zip);
        return {bytes, Lower(MD5Helper::ComputeMD5(std::string_view(bytes)))};
    }

    Engine::LogCapture log;
    TestSupport::UpdateServer server;
    GameManager* gm = nullptr;
    VersionManager* vm = nullptr;
    EventCallback recorder;
    std::vector<Msg> messages;
    std::vector<std::string> states;
};

}  // namespace BootTest
