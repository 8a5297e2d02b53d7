#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

// In nested braces the JSON library makes an object when each element is a pair that begins with a
// string, and otherwise an array. So {x, y} becomes an array of two numbers while the pairs around
// it become fields.
nlohmann::json ButtonObject(const std::string& name, float x, float y) {
    return {{"name", name},
            {"components",
             {{{"type", "Engine.UI.RectTransform"},
               {"fields", {{"anchoredPosition", {x, y}}, {"sizeDelta", {100, 40}}}}},
              {{"type", "Engine.UI.Image"}},
              {{"type", "Engine.UI.Button"}}}}};
}

}  // namespace

TEST(UiTest, ClicksReachTheTopmostUsableButton) {
    Runtime rt;
    nlohmann::json canvas = {{"name", "Canvas"},
                             {"components", {{{"type", "Engine.UI.Canvas"}}, {{"type", "Engine.UI.RectTransform"}}}},
                             {"children", {{{"name", "Panel"},
                                            {"components", {{{"type", "Engine.UI.RectTransform"}, {"fields", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}}}}},
                                            {"children", {ButtonObject("Back", 0, 0), ButtonObject("Front", 20, 0)}}}}}};
    SceneObject* root = Types::Instantiate(canvas);
    auto* back = root->Find("Panel/Back")->GetComponent<Button>();
    auto* front = root->Find("Panel/Front")->GetComponent<Button>();
    int backClicks = 0, frontClicks = 0;
    back->onClick.AddListener([&] { ++backClicks; });
    front->onClick.AddListener([&] { ++frontClicks; });

    // Canvas centre is (640, 360); Back spans x 590..690, Front 610..710.
    EXPECT_TRUE(EventSystem::ClickAt({600, 360}));
    // x 650 lies in both buttons, while the click at 600 could hit Back alone.
    EXPECT_TRUE(EventSystem::ClickAt({650, 360}));
    EXPECT_EQ(backClicks, 1);
    EXPECT_EQ(frontClicks, 1) << "where both overlap, the later one is on top";
    // The panel covers this point, but it has no graphic to hit, so the click reports a miss.
    EXPECT_FALSE(EventSystem::ClickAt({10, 10}));

    // The "..." stands for the levels in between, here Panel. A path that leads nowhere gives
    // null.
    EXPECT_EQ(EventSystem::FindByPath("Canvas/.../Front"), front->gameObject());
    EXPECT_EQ(EventSystem::FindByPath("Canvas/Panel/Nope"), nullptr);
    // This click names its object and needs no position.
    EXPECT_TRUE(EventSystem::Click(EventSystem::FindByPath("Canvas/.../Back")));
    EXPECT_EQ(backClicks, 2);

    // The group sits on the parent and blocks the buttons below it.
    root->Find("Panel")->AddComponent<CanvasGroup>()->interactable = false;
    EXPECT_FALSE(EventSystem::Click(front->gameObject()));
    front->gameObject()->SetActive(false);
    EXPECT_FALSE(EventSystem::Click(front->gameObject()));
    EXPECT_EQ(frontClicks, 1);
}

TEST(UiTest, StretchingKeepsOffsetsAtZero) {
    Runtime rt;
    auto* parent = SceneObject::Create("p");
    parent->AddComponent<Canvas>()->referenceSize = {800, 600};
    RectOf(parent);
    auto* child = SceneObject::Create("c");
    child->SetParent(parent);
    auto* rt2 = RectOf(child);
    // A size and an offset are set first, so that stretching has something to clear.
    rt2->sizeDelta = {30, 30};
    rt2->anchoredPosition = {5, 5};
    rt2->StretchToParent();
    EXPECT_EQ(rt2->offsetMin(), glm::vec2(0.f));
    EXPECT_EQ(rt2->offsetMax(), glm::vec2(0.f));
    Rect r = rt2->ScreenRect();
    EXPECT_EQ(r.min, glm::vec2(0.f));
    EXPECT_EQ(r.max, glm::vec2(800.f, 600.f));
}
