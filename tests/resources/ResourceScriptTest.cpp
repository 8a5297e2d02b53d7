// What the scripts reach of the resource layer, including a script coroutine that waits on a load.
#include "resources/ResourceFixture.h"

#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "lua/Lua.h"

using namespace ResourceTest;

namespace {

// Runs script waits as routines of a component, as the script host does.
class RoutineWaitHost : public Engine::Component, public Lua::WaitHost {
public:
    Lua::State* state = nullptr;
    void BeginWait(Kind kind, double amount, const Lua::HostObject& handle, Lua::Waiter co) override {
        if (kind == Handle) StartRoutine(WaitHandle(handle, std::move(co)));
        if (kind == Frames) StartRoutine(WaitFrames(int(amount), std::move(co)));
    }

private:
    Engine::Routine<> WaitHandle(Lua::HostObject h, Lua::Waiter co) {
        Engine::Waitable* w = h.cls->toWaitable(h.ptr);  // `h` keeps the handle alive
        if (w->IsDone())
            co_await Engine::NextFrame();  // never resume the coroutine inside its own wait call
        else
            co_await Engine::WaitFor(*w);
        state->Resume(co);
    }
    Engine::Routine<> WaitFrames(int n, Lua::Waiter co) {
        for (int i = 0; i < n; ++i) co_await Engine::NextFrame();
        state->Resume(co);
    }
};

class ResourceScripts : public ResourceFixture {
protected:
    // The search path, the wait host and the class bindings are all in place before Start(), so
    // the scripts it runs can already use them.
    void SetUp() override {
        ResourceFixture::SetUp();
        Lua::SearchPaths::Clear();
        Lua::SearchPaths::AddPath(std::string(SHELL_SOURCE_DIR) + "/sample/package/Lua/Binding");
        host_ = Engine::SceneObject::Create("ScriptHost")->AddComponent<RoutineWaitHost>();
        state_ = std::make_unique<Lua::State>();
        host_->state = state_.get();
        state_->SetWaitHost(host_);
        state_->BindClasses();
        state_->Start();
        // Scripts use the same manager object as the C++ side of a test, so both see one cache and
        // one set of counts.
        state_->SetGlobal("rm", rm_);
    }
    void TearDown() override {
        // The script state goes first, while the bundles and the runtime its objects may refer to
        // still exist.
        state_.reset();
        Lua::SearchPaths::Clear();
        ResourceFixture::TearDown();
    }
    Lua::Value Eval(const std::string& code) {
        auto v = state_->DoString(code, "=test");
        // Keeps only the first result; a chunk that returns nothing gives an empty value instead
        // of an error.
        return v.empty() ? Lua::Value() : v[0];
    }
    RoutineWaitHost* host_ = nullptr;
    std::unique_ptr<Lua::State> state_;
};

}  // namespace

TEST_F(ResourceScripts, ACoroutineWaitsOnALoadHandleUntilTheLoadIsDone) {
    // The coroutine runs inside this call up to Wait.Handle, so its first entry is written before
    // any frame has passed.
    Eval(R"(
        log = {}
        Wait.Start(function()
            local h = rm:LoadAssetAsync("UI/Cover", "Cover")
            log[#log + 1] = tostring(h.isDone)
            Wait.Handle(h)
            log[#log + 1] = tostring(h.isDone) .. ":" .. h.progress .. ":" .. h.error
            log[#log + 1] = h.resource ~= nil and "resource" or "none"
        end)
    )");
    Frames(1);  // the bundle is open; the asset is still loading
    EXPECT_EQ(Eval("return table.concat(log, ',')").AsText(), "false");
    Frames(1);
    // The middle entry joins isDone, progress and error. The error has to be a string even for a
    // load that worked, because joining nil raises an error in Lua.
    EXPECT_EQ(Eval("return table.concat(log, ',')").AsText(), "false,true:1:,resource");
}

TEST_F(ResourceScripts, FacadeBundleManagerAndHandlesFromScripts) {
    BundleTest::WriteFile(dir_ / "persist/data/notes.txt", "from the patch");
    rm_->Initialize("data");
    struct Case {
        const char* code;
        const char* expected;
    } cases[] = {
        {"return rm:LoadAsset('Common', 'Shared', 'Engine.TextAsset').text", "shared text"},
        {"return tostring(rm:LoadAsset('Config', 'Style'))", "nil"},  // templates by default
        {"return rm:LoadText('notes.txt')", "from the patch"},
        {"return tostring(rm:FileExists('data/common'))", "true"},
        {"return rm:GetAssetPath('x')", "x"},
        {"return tostring(HostFramework.BundleManager.cacheCount)", "3"},  // data, common, config
        {"return HostFramework.BundleManager.FindCache('common.bundle').path", "common.bundle"},
        {"return tostring(HostFramework.BundleManager.FindCache('common.bundle').referenceCount)", "1"},
        {"return HostFramework.BundleManager.manifest:GetDirectDependencies('ui/panel.bundle')[2]", "common.bundle"},
        {R"(local h = HostFramework.BundleManager.LoadTask('common.bundle'); h:Unload()
            return tostring(pcall(function() return h.isDone end)))",
         "false"},
        {R"(local h = HostFramework.BundleManager.LoadTask('common.bundle')
            HostFramework.LoadTaskR.SetCurrent(h.task)
            local a, b = HostFramework.LoadTaskR.current, HostFramework.LoadTaskR.current
            return tostring(a.task == b.task and a.taskID + 1 == b.taskID))",
         "true"},
        {"return tostring(pcall(function() return rm:LoadAsset('Common', 'Shared', 'Engine.Nope') end))", "false"},
        {"rm:ShowResourceView(true); return tostring(rm:IsShowResourceView())", "true"},
    };
    for (auto& c : cases) EXPECT_EQ(Eval(c.code).AsText(), c.expected) << c.code;
    EXPECT_EQ(Count("common.bundle"), 3);

    Eval("rm:ClearAssetBundles('COMMON.bundle')");
    EXPECT_EQ(Count("common.bundle"), 2);
    Eval("rm:Clear()");
    EXPECT_EQ(BundleManager::cacheCount(), 0);
}

TEST_F(ResourceScripts, AHeldSceneLoadIsReleasedFromAScript) {
    // The handle is kept in a global so that its state can still be read after the coroutine has
    // ended.
    Eval(R"(
        Wait.Start(function()
            held = rm:LoadSceneAsync("Town", true)
            Wait.Handle(held)
            held:SetAllowSceneActivation()
        end)
    )");
    // Within these steps the load reaches the point where it is held, the wait ends, the script
    // lets the scene activate and the scene appears.
    Frames(4);
    EXPECT_EQ(ScenesNamed("Town"), 1);
    EXPECT_EQ(Eval("return tostring(held.isDone)").AsText(), "true");
}

TEST_F(ResourceScripts, ScriptsOpenBundlesThroughTheResolverAndKeepThemUntilTheyUnload) {
    BundleTest::WriteFile(dir_ / "persist/data/latin1.txt", "caf\xE9");
    // These bundles come straight from LoadManager, so no BundleManager count holds them. They
    // stay open through the script's own references, and the locals disappear when the chunk
    // returns.
    Eval(R"(
        local LM, LS = HostFramework.LoadManager, HostFramework.LoadSource
        text = LM.LoadText('latin1.txt', LS.Data, 'ISO-8859-1')
        sync = LM.LoadAssetBundle('common.bundle')
        missing = LM.LoadAssetBundle('nowhere.bundle')
        request = LM.LoadAssetBundleAsync('config.bundle', LS.Package)
        Wait.Start(function()
            Wait.Handle(LM.LoadAssetBundleAsync('ui/cover.bundle'))
            waited = true
        end)
    )");
    EXPECT_EQ(Eval("return text").AsText(), "caf\xC3\xA9");
    // The missing bundle arrives in the script as nil, so a plain comparison is enough to detect
    // it.
    EXPECT_EQ(Eval("return missing == nil and 'nil' or 'bundle'").AsText(), "nil");
    // Lets both requests finish and gives the waiting coroutine its chance to go on.
    Frames(2);
    EXPECT_EQ(Eval("return tostring(waited)").AsText(), "true");
    // The request is collected; the bundle taken from it stays open.
    Eval("async = request.assetBundle; request = nil; collectgarbage('collect'); collectgarbage('collect')");
    // Both bundles must still be usable after the collections above: one was returned directly,
    // the other was taken from a request that no longer exists.
    EXPECT_EQ(Eval("return sync:LoadAsset('Shared', 'Engine.TextAsset').text").AsText(), "shared text");
    EXPECT_EQ(Eval("return tostring(async:Contains('Style'))").AsText(), "true");
    // Asks the engine itself which bundles are open, since the cache does not know about these.
    auto open = [] {
        std::vector<std::string> names;
        for (auto* b : Engine::AssetBundle::GetAllLoadedAssetBundles()) names.push_back(fs::path(b->path()).filename().string());
        return names;
    };
    EXPECT_EQ(open(), (std::vector<std::string>{"common.bundle", "config.bundle"}));  // cover's request was dropped

    // Letting go is not left to the collector here: the explicit calls close both bundles at once,
    // so the next check needs neither a frame nor a collection.
    Eval("sync:Unload(true); async:Unload(true)");
    EXPECT_TRUE(open().empty());
}

TEST_F(ResourceScripts, ASourceThatIsNoneOfTheFourIsRefused) {
    Eval("HostFramework.BundleManager.LoadTask('common.bundle')");
    const char* calls[] = {
        "HostFramework.BundleManager.FindCache('common.bundle', 256)",
        "HostFramework.BundleManager.LoadTask('common.bundle', 256)",
        "HostFramework.BundleManager.LoadAsync('common.bundle', 256)",
        "HostFramework.BundleManager.FindLoadTask('common.bundle', -1)",
        "HostFramework.BundleManager.UnloadAssetBundles('common.bundle', 256)",
        "HostFramework.BundleManager.UnloadAssetBundles('common.bundle', 4)",
        "HostFramework.BundleManager.UnloadAssetBundles('common.bundle', 1.5)",
        "HostFramework.BundleManager.UnloadAssetBundles('common.bundle', 0/0)",
        "rm:LoadAsset('Common', 'Shared', 'Engine.TextAsset', 2^40)",
        "HostFramework.LoadManager.FileExists('data/common.bundle', 256)",
    };
    for (const char* call : calls) {
        const std::string code = "local ok, e = pcall(function() return " + std::string(call) + " end) return tostring(ok) .. ' ' .. tostring(e)";
        const std::string got = Eval(code).AsText();
        EXPECT_EQ(got.rfind("false ", 0), 0u) << call << ": " << got;
        EXPECT_NE(got.find("LoadSource expected, got number"), std::string::npos) << call << ": " << got;
    }
    EXPECT_EQ(Count("common.bundle"), 1);  // none of them reached the bundle loaded under Auto
    EXPECT_EQ(BundleManager::cacheCount(), 1);
    EXPECT_EQ(Eval("return HostFramework.BundleManager.FindCache('common.bundle', HostFramework.LoadSource.Auto).path")
                  .AsText(),
              "common.bundle");
    EXPECT_EQ(Eval("return tostring(HostFramework.BundleManager.FindCache('common.bundle', 3))").AsText(), "nil");
}

TEST_F(ResourceScripts, NameListsComeBackAsOneArray) {
    // A bundle of 9,000 assets, more than a call can return as separate results.
    BundleTest::TempDir src;
    BundleTest::WriteFile(src / "bundles.json", R"({"bundles": [{"path": "Many"}]})");
    for (int i = 0; i < 9000; ++i) BundleTest::WriteFile(src / "Many" / ("n" + std::to_string(i) + ".txt"), "x");
    ASSERT_EQ(BundleTest::Pack(src.path(), dir_ / "many"), 0);
    fs::create_directories(dir_ / "persist/data/data");
    fs::copy_file(dir_ / "many" / ("many" + kExt), dir_ / "persist/data/data" / ("many" + kExt));
    Eval("many = HostFramework.LoadManager.LoadAssetBundle('many" + kExt + "')");
    EXPECT_EQ(Eval("local n = 0 for _ in ipairs(many:GetAllAssetNames()) do n = n + 1 end return n").AsNumber(), 9000);
    Eval("many:Unload(true)");

    rm_->Initialize("data");
    struct Case {
        const char* code;
        const char* expected;
    } cases[] = {
        {"local t = HostFramework.BundleManager.manifest:GetDirectDependencies('ui/panel.bundle') return #t .. ' ' .. "
         "table.concat(t, ' ')",
         "2 ui/cover.bundle common.bundle"},
        {"return tostring(#HostFramework.BundleManager.manifest:GetDirectDependencies('common.bundle'))", "0"},
        {"local t = HostFramework.BundleManager.manifest:GetAllAssetBundles() return #t .. ' ' .. t[1]", "6 common.bundle"},
        {"local b = HostFramework.BundleManager.LoadTask('scenes.bundle').resource local a, s = b:GetAllAssetNames(), "
         "b:GetAllScenePaths() return #a .. ' ' .. table.concat(s, ' ')",
         "0 Assets/Zarvo/Res/Scenes/Battle.scene Assets/Zarvo/Res/Scenes/Town.scene"},
        {"local t = HostFramework.BundleManager.LoadTask('common.bundle').resource:GetAllAssetNames() "
         "return type(t) .. ' ' .. select('#', t)",
         "table 1"},
    };
    for (auto& c : cases) EXPECT_EQ(Eval(c.code).AsText(), c.expected) << c.code;
}

namespace {
// The liveness token of an object, without holding it: expired once the object is freed.
std::weak_ptr<Engine::Object::Liveness> TokenOf(Engine::Ref<Engine::Object> r) { return r.token(); }
}  // namespace

TEST_F(ResourceScripts, ClearMemoryFreesTheObjectsOfUnloadedBundlesNoOneRefersTo) {
    Eval(R"(
        local b = HostFramework.BundleManager.LoadTask('common.bundle').resource
        held = b:LoadAsset('icon_a', 'Engine.Sprite')
        b:LoadAsset('Shared', 'Engine.TextAsset')
    )");
    auto* bundle = Cached("common.bundle")->bundle();
    ASSERT_TRUE(bundle);
    auto sprite = TokenOf(bundle->LoadAsset<Engine::Sprite>("icon_a"));
    auto texture = TokenOf(bundle->LoadAsset<Engine::Sprite>("icon_a")->texture());
    auto text = TokenOf(bundle->LoadAsset<Engine::TextAsset>("Shared"));
    BundleManager::UnloadAllAssetBundles(false);  // the objects outlive their bundle

    Eval("HostFramework.Util.ClearMemory()");
    EXPECT_TRUE(text.expired());
    EXPECT_FALSE(sprite.expired());  // the script holds it, and it holds its texture
    EXPECT_FALSE(texture.expired());
    EXPECT_EQ(Eval("return held.width .. ' ' .. held.texture.width").AsText(), "4 4");

    Eval("held = nil HostFramework.Util.ClearMemory()");
    EXPECT_TRUE(sprite.expired());
    EXPECT_TRUE(texture.expired());
}
