#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"

using namespace Engine;

namespace {

std::vector<std::string> g_calls;

// The tag is read when a hook runs, so changing it renames later entries only. ReceiveMessage
// returns false for a method other than "Hello" and records nothing.
struct Recorder : Component {
    ENGINE_TYPE_NAME("Test.Recorder")
public:
    std::string tag = "r";
    void Awake() override { g_calls.push_back(tag + ".Awake"); }
    void OnEnable() override { g_calls.push_back(tag + ".OnEnable"); }
    void Start() override { g_calls.push_back(tag + ".Start"); }
    void Update() override { g_calls.push_back(tag + ".Update"); }
    void LateUpdate() override { g_calls.push_back(tag + ".LateUpdate"); }
    void FixedUpdate() override { g_calls.push_back(tag + ".FixedUpdate"); }
    void OnDisable() override { g_calls.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(tag + ".OnDestroy"); }
    void OnApplicationQuit() override { g_calls.push_back(tag + ".Quit"); }
    bool ReceiveMessage(std::string_view method, const std::string& text) override {
        if (method != "Hello") return false;
        g_calls.push_back(tag + ".Hello(" + text + ")");
        return true;
    }
};

struct Linked : Component {
    ENGINE_TYPE_NAME("Test.Linked")
public:
    int count = 0;
    std::string label;
    SceneObject* target = nullptr;
    Ref<Component> bar;
    std::string seenInAwake;
    // Freezes what the fields held when Awake ran; looking at label and target afterwards couldn't
    // tell a value set before Awake from one set later.
    void Awake() override { seenInAwake = label + ":" + (target ? target->name() : "none"); }
};

// Destroys itself, or its object, again from its own hooks (as a script's OnDestroy may).
struct Redestroyer : Component {
    bool object = false;
    void OnDisable() override {
        g_calls.push_back("OnDisable");
        DestroyImmediate(object ? static_cast<Object*>(gameObject()) : this);
    }
    void OnDestroy() override {
        g_calls.push_back("OnDestroy");
        DestroyImmediate(object ? static_cast<Object*>(gameObject()) : this);
    }
};

struct Thrower : Component {
    void Update() override { throw std::runtime_error("boom in update"); }
};

class LifecycleTest : public ::testing::Test {
protected:
    // gtest builds a new fixture, and so a new Runtime, for each test, but g_calls is global and
    // would carry entries over from the test before.
    void SetUp() override { g_calls.clear(); }
    Runtime rt;
};

}  // namespace

TEST_F(LifecycleTest, HooksRunInFrameOrderAndCreationOrder) {
    auto* obj = SceneObject::Create("a");
    auto* first = obj->AddComponent<Recorder>();
    first->tag = "1";
    g_calls.clear();  // Awake/OnEnable ran inside AddComponent with the default tag
    auto* second = obj->AddComponent<Recorder>();
    second->tag = "2";
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    g_calls.clear();
    rt.Step(0.02);  // exactly one physics step
    EXPECT_EQ(g_calls, (std::vector<std::string>{"1.Start", "2.Start", "1.Update", "2.Update", "1.LateUpdate",
                                                 "2.LateUpdate"}))
        << "FixedUpdate waits for Start; Start runs before the first Update";
    g_calls.clear();
    rt.Step(0.02);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"1.FixedUpdate", "2.FixedUpdate", "1.Update", "2.Update",
                                                 "1.LateUpdate", "2.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectAwakesWhenActivated) {
    auto* obj = SceneObject::Create("a");
    obj->SetActive(false);
    obj->AddComponent<Recorder>();
    rt.Step(0.01);
    EXPECT_TRUE(g_calls.empty());
    obj->SetActive(true);
    rt.Step(0.01);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
    g_calls.clear();
    obj->SetActive(false);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.OnDisable"}));
}

TEST_F(LifecycleTest, ADestroyFromTheObjectsOwnHooksIsTheOneAlreadyRunning) {
    for (bool object : {false, true}) {
        g_calls.clear();
        auto* obj = SceneObject::Create("a");
        auto* c = obj->AddComponent<Redestroyer>();
        c->object = object;
        Ref<Component> ref(c);
        DestroyImmediate(object ? static_cast<Object*>(obj) : c);
        EXPECT_FALSE(ref);
        EXPECT_EQ(g_calls, (std::vector<std::string>{"OnDisable", "OnDestroy"})) << "hooks ran once, object " << object;
        if (!object) DestroyImmediate(obj);
    }
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
    auto* obj = SceneObject::Create("a");
    auto* child = SceneObject::Create("child");
    child->SetParent(obj);
    child->AddComponent<Recorder>()->tag = "c";
    Ref<SceneObject> childRef(child);
    // Gets Start out of the way, so it is absent from the expected list below. The two steps add
    // up to 0.01, under the 0.02 of one physics step, so no FixedUpdate appears either.
    rt.Step(0.005);
    g_calls.clear();
    // Only the parent is destroyed; the child goes with it, after a last Update and LateUpdate.
    Destroy(obj);
    EXPECT_TRUE(childRef) << "still there until the frame ends";
    rt.Step(0.005);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.Update", "c.LateUpdate", "c.OnDisable", "c.OnDestroy"}));
    EXPECT_EQ(rt.FindObject("a"), nullptr);
}

TEST_F(LifecycleTest, ExceptionInAHookIsLoggedAndTheFrameGoesOn) {
    LogCapture log;
    auto* obj = SceneObject::Create("a");
    // Added before the recorder so that its Update throws first: an exception that got out of the
    // hook loop would cost the recorder its Update and LateUpdate, leaving fewer than three
    // entries.
    obj->AddComponent<Thrower>();
    obj->AddComponent<Recorder>();
    g_calls.clear();
    rt.Step(0.01);
    EXPECT_TRUE(log.Contains("boom in update"));
    EXPECT_EQ(g_calls.size(), 3u);  // Start, Update, LateUpdate of the recorder
}

TEST_F(LifecycleTest, MessagesReachTheNamedObjectOnTheMainThread) {
    auto* obj = SceneObject::Create("Receiver");
    obj->AddComponent<Recorder>();
    g_calls.clear();
    // Joined before the check, so an empty list means that the message is waiting for a frame, not
    // that the thread has yet to run.
    std::thread([] { SendMessage("Receiver", "Hello", "from a thread"); }).join();
    EXPECT_TRUE(g_calls.empty());
    rt.Step(0.01);
    ASSERT_FALSE(g_calls.empty());
    EXPECT_EQ(g_calls[1], "r.Hello(from a thread)");  // after Start
}

TEST_F(LifecycleTest, QuitHooksThenDestructionOnShutdown) {
    SceneObject::Create("a")->AddComponent<Recorder>();
    rt.Step(0.01);
    g_calls.clear();
    rt.Shutdown();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Quit", "r.OnDisable", "r.OnDestroy"}));
    EXPECT_TRUE(rt.app().isQuitting);
}

TEST_F(LifecycleTest, TemplateSetsFieldsAndReferencesBeforeAwake) {
    Types::Register<Linked>("Test.Linked")
        .Field("count", &Linked::count)
        .Field("label", &Linked::label)
        .Field("target", &Linked::target)
        .Field("bar", &Linked::bar);
    Types::Register<Recorder>("Test.Recorder");
    // In nlohmann::json a braced list whose elements are all pairs starting with a string becomes
    // an object, and other lists become arrays; the extra brace level around a single component or
    // child makes it a one-element array. Ref paths start below Root, hence "Panel/Bar".
    nlohmann::json tmpl = {
        {"name", "Root"},
        {"components",
         {{{"type", "Test.Linked"},
           {"fields",
            {{"count", 3},
             {"label", "hi"},
             {"target", {{"ref", "Panel/Bar"}}},
             {"bar", {{"ref", "Panel/Bar"}, {"component", "Test.Recorder"}}}}}}}},
        {"children",
         {{{"name", "Panel"},
           {"children", {{{"name", "Bar"}, {"active", false}, {"components", {{{"type", "Test.Recorder"}}}}}}}}}}};
    SceneObject* root = Types::Instantiate(tmpl);
    auto* linked = root->GetComponent<Linked>();
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->count, 3);
    // A label set too late would give ":Bar", and a target set too late "hi:none".
    EXPECT_EQ(linked->seenInAwake, "hi:Bar");
    EXPECT_TRUE(linked->bar);
    EXPECT_EQ(linked->bar.get(), root->Find("Panel/Bar")->GetComponent<Recorder>());
    EXPECT_FALSE(root->Find("Panel/Bar")->activeInHierarchy());
    EXPECT_TRUE(g_calls.empty()) << "the inactive Bar is not awoken";
}
