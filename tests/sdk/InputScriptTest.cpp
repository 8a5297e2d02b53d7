// The scripted clicks of the --sim file, played through the engine's event system.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputModule.h"
#include "engine/ui/RectTransform.h"
#include "platform/SdkHost.h"
#include "sdk/InputScript.h"
#include "sdk/SimConfig.h"

using Sdk::InputScript;

// Steps are sorted by frame with a stable order, so the two steps at frame 9 keep their places
// from the list while the one at frame 3 moves to the front.
TEST(InputScript, ParsesTheListInFrameOrderAndRefusesBadSteps) {
    auto steps = InputScript::Parse(nlohmann::json::parse(
        R"({"input": [{"frame": 9, "click": "A/B"}, {"frame": 3, "click": "X"}, {"frame": 9, "click": "C"}], "other": 1})"));
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].click, "X");
    EXPECT_EQ(steps[1].click, "A/B") << "same frame: listed order";
    EXPECT_EQ(steps[2].click, "C");
    // A document without "input", or with an "input" that is not an array, simply has no script;
    // neither is an error.
    EXPECT_TRUE(InputScript::Parse(nlohmann::json::parse(R"({"reachability": "lan"})")).empty());
    EXPECT_TRUE(InputScript::Parse(nlohmann::json::parse(R"({"input": {"later": true}})")).empty());

    // Refused in turn: a step that is not an object, a missing frame, frame 0 (frames count from
    // 1), a fractional frame, a step without an action, and an empty path.
    for (const char* bad : {R"({"input": [3]})", R"({"input": [{"click": "A"}]})",
                            R"({"input": [{"frame": 0, "click": "A"}]})", R"({"input": [{"frame": 1.5, "click": "A"}]})",
                            R"({"input": [{"frame": 2}]})", R"({"input": [{"frame": 2, "click": ""}]})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(InputScript::Parse(nlohmann::json::parse(bad)), Sdk::SimError);
    }
}

TEST(InputScript, ClicksTheObjectAtItsFrame) {
    Engine::Runtime rt;
    auto* root = Engine::SceneObject::Create("LoadingBg");
    auto* group = Engine::SceneObject::Create("ButtonsGroup");
    group->SetParent(root);
    auto* confirm = Engine::SceneObject::Create("ButtonConfirm");
    confirm->SetParent(group);
    auto* button = confirm->AddComponent<Engine::UI::Button>();
    // Has a Button like the other object, so being inactive is what keeps it from being clicked.
    auto* hidden = Engine::SceneObject::Create("Hidden");
    hidden->SetParent(root);
    hidden->AddComponent<Engine::UI::Button>();
    hidden->SetActive(false);
    std::vector<int64_t> clickedAt;
    button->onClick.AddListener([&] { clickedAt.push_back(rt.clock().frameCount); });

    Engine::LogCapture log;
    // Starting the host loads the "input" list into the shared script, which then plays as the
    // runtime steps its frames. In a path, "..." stands for the levels in between, here
    // ButtonsGroup.
    HostFramework::SdkHost::Start(Sdk::SimConfig::FromText(R"({"input": [
        {"frame": 5, "click": "LoadingBg/.../ButtonConfirm"},
        {"frame": 7, "click": "LoadingBg/Missing"},
        {"frame": 7, "click": "LoadingBg/Hidden"},
        {"frame": 8, "click": "LoadingBg/ButtonsGroup/ButtonConfirm"}]})"));
    // Four frames end just short of the first step, which is due at frame 5.
    rt.StepFrames(4);
    EXPECT_TRUE(clickedAt.empty());
    rt.StepFrames(10);
    EXPECT_EQ(clickedAt, (std::vector<int64_t>{5, 8}));
    // A step that fails is logged and used up, and the script goes on: the click at frame 8 still
    // happens. A path that leads nowhere and an object that refuses the click give different
    // messages.
    EXPECT_TRUE(log.Contains("input: no object LoadingBg/Missing at frame 7"));
    EXPECT_TRUE(log.Contains("input: LoadingBg/Hidden cannot be clicked at frame 7"));
    EXPECT_EQ(InputScript::Shared().pending(), 0u);
    // The script is shared by the whole process, so it is emptied to keep its steps out of later
    // tests.
    InputScript::Shared().Load({});
}

// Each step carries exactly one action. Down, move and up take a point as their value, a wheel
// step takes its amount there and its point from "position", and key steps store the key name in
// the click field.
TEST(InputScript, PointerWheelAndKeyStepsParseAndRefuseBadValues) {
    auto steps = InputScript::Parse(nlohmann::json::parse(R"({"input": [
        {"frame": 2, "down": [10, 20], "pointer": 1}, {"frame": 3, "move": [11.5, 20]}, {"frame": 4, "up": [11, 20], "pointer": -1},
        {"frame": 5, "wheel": -2, "position": [5, 6]}, {"frame": 6, "keyDown": "Escape"}, {"frame": 7, "keyUp": "Escape"}]})"));
    ASSERT_EQ(steps.size(), 6u);
    using A = InputScript::Action;
    EXPECT_EQ(steps[0].action, A::Down);
    EXPECT_EQ(steps[0].pointer, 1);
    EXPECT_EQ(steps[0].position, glm::vec2(10, 20));
    EXPECT_EQ(steps[1].pointer, 0) << "finger 0 by default";
    EXPECT_EQ(steps[1].position, glm::vec2(11.5f, 20));
    // -1 is the lowest pointer number accepted; the bad list below shows -2 being refused.
    EXPECT_EQ(steps[2].pointer, -1);
    EXPECT_EQ(steps[3].action, A::Wheel);
    EXPECT_EQ(steps[3].wheel, -2.f);
    EXPECT_EQ(steps[3].position, glm::vec2(5, 6));
    EXPECT_EQ(steps[4].action, A::KeyDown);
    EXPECT_EQ(steps[4].click, "Escape");
    EXPECT_EQ(steps[5].action, A::KeyUp);
    // Refused in turn: a point with one coordinate, a point given as text, a fractional pointer,
    // pointer -2, a wheel amount given as text, an empty key name, and two actions in one step.
    for (const char* bad : {R"({"input": [{"frame": 1, "down": [1]}]})", R"({"input": [{"frame": 1, "down": "x"}]})",
                            R"({"input": [{"frame": 1, "down": [1, 2], "pointer": 1.5}]})", R"({"input": [{"frame": 1, "up": [1, 2], "pointer": -2}]})",
                            R"({"input": [{"frame": 1, "wheel": "up"}]})", R"({"input": [{"frame": 1, "keyDown": ""}]})",
                            R"({"input": [{"frame": 1, "down": [1, 2], "click": "A"}]})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(InputScript::Parse(nlohmann::json::parse(bad)), Sdk::SimError);
    }
}

// Calls Tick by hand with chosen frame numbers, so the state between press and release can be
// looked at. The press alone selects the button's Pressed state; the click comes only with the
// release at the same point.
TEST(InputScript, PointerStepsPressAndClickThroughTheInputModule) {
    Engine::Runtime rt;
    auto* canvas = Engine::SceneObject::Create("Canvas");
    canvas->AddComponent<Engine::UI::Canvas>();
    Engine::UI::RectOf(canvas)->StretchToParent();
    auto* pad = Engine::SceneObject::Create("Pad");
    pad->SetParent(canvas);
    Engine::UI::RectOf(pad);
    pad->AddComponent<Engine::UI::Image>();
    auto* button = pad->AddComponent<Engine::UI::Button>();
    std::vector<int64_t> clickedAt;
    button->onClick.AddListener([&] { clickedAt.push_back(rt.clock().frameCount); });
    auto& input = Engine::UI::InputModule::Current();

    InputScript::Shared().Load(InputScript::Parse(nlohmann::json::parse(R"({"input": [
        {"frame": 2, "down": [640, 360], "pointer": 3}, {"frame": 4, "up": [640, 360], "pointer": 3},
        {"frame": 4, "keyDown": "Space"}]})")));
    InputScript::Shared().Tick(2);
    EXPECT_EQ(input.touchCount(), 1);
    EXPECT_EQ(button->currentSelectionState(), Engine::UI::Button::SelectionState::Pressed);
    EXPECT_TRUE(clickedAt.empty());
    rt.StepFrames(2);
    InputScript::Shared().Tick(4);
    // The listener reads the runtime's clock, which stands at 2 after StepFrames(2). The 4 passed
    // to Tick only selects the steps that are due.
    EXPECT_EQ(clickedAt, std::vector<int64_t>{2});
    EXPECT_EQ(input.touchCount(), 0);
    // The key stays down because the script has no keyUp for it.
    EXPECT_TRUE(input.GetKey("Space"));
    EXPECT_EQ(InputScript::Shared().pending(), 0u);
    InputScript::Shared().Load({});
}

TEST(InputScript, AStepAfterAnObjectWaitsUntilItIsThereAndActiveAndTheLaterStepsCountFromThatFrame) {
    Engine::Runtime rt;
    Engine::LogCapture log;
    auto& input = Engine::UI::InputModule::Current();
    InputScript::Shared().Load(InputScript::Parse(nlohmann::json::parse(R"({"input": [
        {"frame": 1, "keyDown": "a"},
        {"frame": 2, "keyDown": "b", "after": "Root/.../Pad"},
        {"frame": 5, "keyDown": "c"}]})")));
    InputScript::Shared().Tick(1);
    // Frame 9 is past both remaining frame numbers, yet b waits for its object and c waits behind
    // it, so two steps stay pending.
    InputScript::Shared().Tick(9);
    EXPECT_TRUE(input.GetKey("a"));
    EXPECT_FALSE(input.GetKey("b")) << "its object is not there yet";
    EXPECT_EQ(InputScript::Shared().pending(), 2u);
    auto* root = Engine::SceneObject::Create("Root");
    auto* pad = Engine::SceneObject::Create("Pad");
    pad->SetParent(root);
    pad->SetActive(false);
    InputScript::Shared().Tick(10);
    EXPECT_EQ(InputScript::Shared().pending(), 2u) << "not active yet";
    pad->SetActive(true);
    // The object is now there and active, so counting restarts here: b at 2 is due at 11 + 2 = 13,
    // and c at 5 is due at 11 + 5 = 16.
    InputScript::Shared().Tick(11);  // frame 11 is their frame 0
    EXPECT_TRUE(log.Contains("input: Root/.../Pad is there at frame 11; the steps count from it"));
    InputScript::Shared().Tick(12);
    EXPECT_FALSE(input.GetKey("b"));
    InputScript::Shared().Tick(13);
    EXPECT_TRUE(input.GetKey("b"));
    InputScript::Shared().Tick(15);
    EXPECT_FALSE(input.GetKey("c")) << "three frames after b, as written";
    InputScript::Shared().Tick(16);
    EXPECT_TRUE(input.GetKey("c"));
    // "after" must be a non-empty string.
    for (const char* bad : {R"({"input": [{"frame": 1, "keyDown": "a", "after": ""}]})",
                            R"({"input": [{"frame": 1, "keyDown": "a", "after": 3}]})"})
        EXPECT_THROW(InputScript::Parse(nlohmann::json::parse(bad)), Sdk::SimError) << bad;
    InputScript::Shared().Load({});
}
