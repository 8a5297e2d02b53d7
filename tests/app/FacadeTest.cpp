#include <gtest/gtest.h>

#include "app/AppFacade.h"
#include "app/Base.h"
#include "app/Controller.h"
#include "app/GameManager.h"
#include "app/Singleton.h"
#include "app/StartScene.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "support/TempDir.h"

using namespace HostFramework;

namespace {

// Counts Awake calls to show that a second AddManager creates no second component. The counter is
// static and keeps its value between tests, so a test that reads it sets it to zero first.
struct Counter : Manager {
    ENGINE_TYPE_NAME("Test.Counter")
public:
    static inline int awakes = 0;
    void Awake() override { ++awakes; }
};

// A manager unrelated to Counter, used to provoke the type mismatch.
struct Other : Manager {};

class FacadeTest : public ::testing::Test {
protected:
    Engine::Runtime rt;
    // The name matters: AddManager looks for an object called "GameManager" to put the component
    // on, and throws when there is none.
    Engine::SceneObject* go = Engine::SceneObject::Create("GameManager");
    AppFacade& facade = AppFacade::Instance();
};

}  // namespace

TEST_F(FacadeTest, AddManagerRegistersOnceAndReturnsTheRegisteredObject) {
    Counter::awakes = 0;
    // The component is created even though the result is null, so code that needs it must fetch it
    // afterwards, as the next line does.
    EXPECT_EQ(facade.AddManager<Counter>("Counter"), nullptr) << "a new name returns nothing";
    auto* c = go->GetComponent<Counter>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Counter::awakes, 1);
    EXPECT_EQ(facade.AddManager<Counter>("Counter"), c);
    EXPECT_EQ(go->GetComponents<Counter>().size(), 1u);
    EXPECT_THROW(facade.AddManager<Other>("Counter"), Engine::InvalidCast);
    // A known name with the wrong type throws, whereas an unknown name gives null. Callers can
    // therefore tell a mistake in the type from a manager that is absent.
    EXPECT_THROW(facade.GetManager<Other>("Counter"), Engine::InvalidCast);
    EXPECT_EQ(facade.GetManager<Counter>("nobody"), nullptr);

    auto* other = go->AddComponent<Other>();
    facade.AddManager("Counter", other);
    EXPECT_EQ(facade.GetManager<Counter>("Counter"), c) << "the first entry of a name is kept";

    facade.RemoveManager("Counter");
    EXPECT_EQ(facade.GetManager<Counter>("Counter"), nullptr);
    rt.Step(0.01);
    EXPECT_EQ(go->GetComponent<Counter>(), nullptr) << "the component is destroyed, not its object";
    EXPECT_FALSE(go->IsDestroyed());
}

TEST_F(FacadeTest, RemoveAllMangerForgetsWithoutDestroying) {
    facade.AddManager<Counter>("Counter");
    // Unlike RemoveManager, this clears just the registrations; the component is still on its
    // object after a frame step.
    facade.RemoveAllManger();
    EXPECT_EQ(facade.GetManager<Counter>("Counter"), nullptr);
    rt.Step(0.01);
    EXPECT_NE(go->GetComponent<Counter>(), nullptr);
}

TEST(FacadeStartTest, WithoutGameManagerObjectAddManagerFails) {
    Engine::Runtime rt;
    EXPECT_THROW(AppFacade::Instance().AddManager<Counter>("Counter"), Engine::NullReference);
}

TEST(StartUpTest, ManagersAreCreatedOnGameManagerInRegistrationOrder) {
    Engine::Log::Reset();
    TestSupport::TempDir dir;
    Engine::Runtime rt;
    // Both paths are set before the scene loads, since start-up reads saved settings and must find
    // the test's own folder.
    rt.app().settingsPath = (dir / "settings").string();
    rt.app().persistentDataPath = (dir / "persist").string();
    RegisterStartScene();
    rt.scenes().LoadScene("Start");
    Engine::LogCapture log;
    rt.Step(1.0 / 60);  // Main's first frame runs StartUp
    auto* go = rt.FindObject("GameManager");
    ASSERT_NE(go, nullptr);
    const char* names[] = {"VersionManager", "LuaManager", "SoundManager", "ResourceManager", "ThreadManager",
                           "GameManager", "CommandManager", "Network", "ReportErrorManager", "EventManager",
                           "TCP", "DatabaseManager", "AppleSignInManager"};
    auto& facade = AppFacade::Instance();
    // The managers in registration order; GameManager's creation step adds the main-thread queue and
    // then the text-table manager right after itself.
    std::vector<Engine::Object*> comps;
    // Leaves out the two components that have no place in the name list, so that index i in both
    // lists means the same manager.
    for (auto& c : go->components())
        if (c->TypeName() != "HostFramework.Loom" && c->TypeName() != "HostFramework.LocalizationManager") comps.push_back(c.get());
    ASSERT_EQ(comps.size(), std::size(names));
    for (size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(facade.GetManagerObject(names[i]), comps[i]) << names[i];
    ASSERT_GT(go->components().size(), 6u);
    // GameManager is the sixth name, index 5, so the two components its creation adds stand at 6
    // and 7, ahead of CommandManager.
    EXPECT_EQ(go->components()[6]->TypeName(), "HostFramework.Loom");
    EXPECT_EQ(go->components()[7]->TypeName(), "HostFramework.LocalizationManager");
    EXPECT_TRUE(go->scene() == rt.scenes().persistentScene()) << "GameManager keeps its object across loads";
    EXPECT_TRUE(log.Contains("AppFacade.StartUp start"));
    auto entries = log.Entries();
    auto end = std::find_if(entries.begin(), entries.end(), [](auto& e) { return e.text == "AppFacade.StartUp end"; });
    ASSERT_NE(end, entries.end());
    // The capture keeps entries that the filter holds back and marks them, so the closing message
    // can be found and still count as not passed.
    EXPECT_FALSE(end->passedFilter) << "GameManager's creation set the filter to errors only";
    // The text tables are read before the filter is restricted, so their warnings pass it.
    auto tables = std::find_if(entries.begin(), entries.end(), [](auto& e) { return e.text.find("no built-in text resource") != std::string::npos; });
    ASSERT_NE(tables, entries.end());
    EXPECT_TRUE(tables->passedFilter);
    EXPECT_EQ(rt.app().targetFrameRate, 60);
    EXPECT_FALSE(rt.app().multiTouchEnabled);
    EXPECT_FALSE(Engine::Render::DebugOverlayEnabled());
    // Start-up restricts the log filter for the whole process; resetting it keeps that from
    // reaching the tests that run later.
    Engine::Log::Reset();
}

namespace {

struct RecordingView : View {
    std::vector<std::string> got;
    void OnMessage(IMessage& m) override { got.push_back(m.Name() + ":" + m.ToString()); }
};

// A global, because the facade creates the command object itself and the test has no instance to
// ask.
int g_executed = 0;
struct CountingCommand : ICommand {
    void Execute(IMessage&) override { ++g_executed; }
};

}  // namespace

TEST_F(FacadeTest, ControllerRoutesToCommandsOrSubscribedViews) {
    auto* view = go->AddComponent<RecordingView>();
    // The doubled name is deliberate. Both copies are stored, which shows not in the number of
    // deliveries but in the number of removals needed to silence the view.
    view->RegisterMessage(view, {"UpdateMessage", "UpdateMessage", "UpdateProgress"});
    facade.SendMessageCommand("UpdateMessage", std::string("hello"));
    ASSERT_EQ(view->got.size(), 1u) << "a view subscribed twice is collected once";
    EXPECT_EQ(view->got[0], "UpdateMessage:Notification Name: UpdateMessage\nBody:hello\nType:null");

    view->RemoveMessage(view, {"UpdateMessage"});
    facade.SendMessageCommand("UpdateMessage");
    EXPECT_EQ(view->got.size(), 2u) << "one removal removes one copy";
    view->RemoveMessage(view, {"UpdateMessage"});
    facade.SendMessageCommand("UpdateMessage");
    EXPECT_EQ(view->got.size(), 2u);

    g_executed = 0;
    facade.RegisterCommand("UpdateProgress", CommandTypeOf<CountingCommand>());
    EXPECT_TRUE(facade.HasCommand("UpdateProgress"));
    facade.SendMessageCommand("UpdateProgress");
    EXPECT_EQ(g_executed, 1);
    EXPECT_EQ(view->got.size(), 2u) << "a name with a command type never reaches the views";
    // A command type is a factory function. One that returns null takes the place of a type that
    // makes no command, and its message is dropped without an error.
    facade.RegisterCommand("NotACommand", [] { return std::unique_ptr<ICommand>(); });
    facade.SendMessageCommand("NotACommand");  // dropped
    facade.RemoveMultiCommand({"UpdateProgress", "NotACommand"});
    EXPECT_FALSE(facade.HasCommand("UpdateProgress"));
    // With the command gone, the view's old subscription takes effect again, which raises its
    // count from two to three.
    facade.SendMessageCommand("UpdateProgress");
    EXPECT_EQ(view->got.size(), 3u);
    facade.SendMessageCommand("nobody registered this");
    // Takes back the last subscription, so no name still refers to the view when the runtime goes.
    view->RemoveMessage(view, {"UpdateProgress"});
}

namespace {
struct Solo : Singleton<Solo> {
    ENGINE_TYPE_NAME("Test.Solo")
};
}  // namespace

// The inner block ends the first runtime before the second begins, so the quitting state of one
// does not meet the lookup in the other.
TEST(SingletonTest, FindsOrMakesOneAndMakesNothingWhileQuitting) {
    {
        Engine::Runtime rt;
        Solo* a = Solo::GetInstance();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->gameObject()->name(), "Singleton-Test.Solo");
        EXPECT_EQ(Solo::instance(), a);
        // The existing object has to go at once. Otherwise GetInstance could still find it after
        // Quit, and the null result would not show that creation is refused.
        Engine::DestroyImmediate(a->gameObject());
        rt.Quit();
        EXPECT_EQ(Solo::GetInstance(), nullptr);
        EXPECT_EQ(rt.FindObject("Singleton-Test.Solo"), nullptr);
    }
    Engine::Runtime rt;
    auto* placed = Engine::SceneObject::Create("placed")->AddComponent<Solo>();
    EXPECT_EQ(Solo::GetInstance(), placed) << "a component already in the scenes is taken";
}
