// The scripted clicks of the --sim file, played through the engine's event system.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/ui/Widgets.h"
#include "platform/SdkHost.h"
#include "sdk/InputScript.h"
#include "sdk/SimConfig.h"

using Sdk::InputScript;

TEST(InputScript, ParsesTheListInFrameOrderAndRefusesBadSteps) {
    auto steps = InputScript::Parse(nlohmann::json::parse(
        R"({"input": [{"frame": 9, "click": "A/B"}, {"frame": 3, "click": "X"}, {"frame": 9, "click": "C"}], "other": 1})"));
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].click, "X");
    EXPECT_EQ(steps[1].click, "A/B") << "same frame: listed order";
    EXPECT_EQ(steps[2].click, "C");
    EXPECT_TRUE(InputScript::Parse(nlohmann::json::parse(R"({"reachability": "lan"})")).empty());
    EXPECT_TRUE(InputScript::Parse(nlohmann::json::parse(R"({"input": {"later": true}})")).empty());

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
    auto* hidden = Engine::SceneObject::Create("Hidden");
    hidden->SetParent(root);
    hidden->AddComponent<Engine::UI::Button>();
    hidden->SetActive(false);
    std::vector<int64_t> clickedAt;
    button->onClick.AddListener([&] { clickedAt.push_back(rt.clock().frameCount); });

    Engine::LogCapture log;
    HostFramework::SdkHost::Start(Sdk::SimConfig::FromText(R"({"input": [
        {"frame": 5, "click": "LoadingBg/.../ButtonConfirm"},
        {"frame": 7, "click": "LoadingBg/Missing"},
        {"frame": 7, "click": "LoadingBg/Hidden"},
        {"frame": 8, "click": "LoadingBg/ButtonsGroup/ButtonConfirm"}]})"));
    rt.StepFrames(4);
    EXPECT_TRUE(clickedAt.empty());
    rt.StepFrames(10);
    EXPECT_EQ(clickedAt, (std::vector<int64_t>{5, 8}));
    EXPECT_TRUE(log.Contains("input: no object LoadingBg/Missing at frame 7"));
    EXPECT_TRUE(log.Contains("input: LoadingBg/Hidden cannot be clicked at frame 7"));
    EXPECT_EQ(InputScript::Shared().pending(), 0u);
    InputScript::Shared().Load({});
}
