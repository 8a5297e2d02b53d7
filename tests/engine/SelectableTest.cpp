// The colour tint of a selectable: which state the pointer, the selection and the interactable
// flags leave it in, the tint each state gives its target graphic, and the fade between tints.
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputModule.h"
#include "engine/ui/UiDump.h"
#include "support/DumpLookup.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

using State = Selectable::SelectionState;
// The pointer id under which the tests send mouse events.
constexpr int kMouse = InputModule::kMousePointer;

// A 100x100 button in the middle of a full-screen canvas, tinting its own red image; every state
// has a colour of its own and the multiplier is 2, so a wrong entry or a missed multiply shows.
class SelectableTest : public ::testing::Test {
protected:
    // The canvas group goes on the canvas and not on the button, so switching it off later tests
    // blocking from above. The colours are listed as normal, highlighted, pressed, selected and
    // disabled, followed by the multiplier 2 and a fade duration of 0, which makes a tint arrive
    // in full as soon as it changes.
    void SetUp() override {
        auto* canvas = SceneObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        RectOf(canvas)->StretchToParent();
        group_ = canvas->AddComponent<CanvasGroup>();
        obj_ = SceneObject::Create("Button");
        obj_->SetParent(canvas);
        RectOf(obj_)->sizeDelta = {100, 100};
        image_ = obj_->AddComponent<Image>();
        image_->color = kRed;
        button_ = obj_->AddComponent<Button>();
        button_->targetGraphic = Ref<Graphic>(image_);
        button_->colors = {{0.1f, 0.1f, 0.1f, 0.5f}, {0.2f, 0.2f, 0.2f, 0.5f}, {0.3f, 0.3f, 0.3f, 0.5f},
                           {0.4f, 0.4f, 0.4f, 0.5f}, {0.05f, 0.05f, 0.05f, 0.25f}, 2.f, 0.f};
        // One frame gives the image its normal tint before a test begins; the fade test counts on
        // starting from 0.1 * 2 = 0.2.
        rt_.StepFrames(1);
    }

    static constexpr Color kRed{1.f, 0.f, 0.f, 1.f};
    Runtime rt_;
    // Members are initialised in the order of their declaration, so the runtime has been built
    // before InputModule::Current() is asked. Keep this reference below rt_.
    InputModule& input_ = InputModule::Current();
    SceneObject* obj_ = nullptr;
    Image* image_ = nullptr;
    Button* button_ = nullptr;
    CanvasGroup* group_ = nullptr;
};

// The cases form one story: each act works on the pointer, selection and flags left by the acts
// before it, so they can't be reordered or run singly. The expected tints are the fixture's
// colours doubled, alpha included: highlighted 0.2 gives 0.4 with alpha 0.5 * 2 = 1, and disabled
// 0.05 gives 0.1 with alpha 0.25 * 2 = 0.5.
TEST_F(SelectableTest, EachStateTintsTheTargetGraphicWithItsColourTimesTheMultiplier) {
    struct Case {
        const char* what;
        std::function<void()> act;
        State state;
        Color tint;
    } cases[] = {
        {"nothing yet", [] {}, State::Normal, {0.2f, 0.2f, 0.2f, 1.f}},
        {"mouse over it", [&] { input_.PointerMove(kMouse, {640, 360}); }, State::Highlighted, {0.4f, 0.4f, 0.4f, 1.f}},
        {"pressed", [&] { input_.PointerDown(kMouse, {640, 360}); }, State::Pressed, {0.6f, 0.6f, 0.6f, 1.f}},
        {"held and dragged off", [&] { input_.PointerMove(kMouse, {100, 100}); }, State::Selected, {0.8f, 0.8f, 0.8f, 1.f}},
        {"released away, still selected", [&] { input_.PointerUp(kMouse, {100, 100}); }, State::Selected, {0.8f, 0.8f, 0.8f, 1.f}},
        {"pressed again over it", [&] { input_.PointerDown(kMouse, {640, 360}); }, State::Pressed, {0.6f, 0.6f, 0.6f, 1.f}},
        {"released over it: selected beats highlighted", [&] { input_.PointerUp(kMouse, {640, 360}); }, State::Selected,
         {0.8f, 0.8f, 0.8f, 1.f}},
        {"a press on the empty screen deselects",
         [&] {
             // The button spans x 590..690 and y 310..410 around the screen's middle at (640,
             // 360), so (100, 100) misses it. The press is what takes the selection away; the
             // release leaves no button held for the next case.
             input_.PointerDown(kMouse, {100, 100});
             input_.PointerUp(kMouse, {100, 100});
         },
         State::Normal, {0.2f, 0.2f, 0.2f, 1.f}},
        {"not interactable", [&] { button_->interactable = false; }, State::Disabled, {0.1f, 0.1f, 0.1f, 0.5f}},
        {"interactable again", [&] { button_->interactable = true; }, State::Normal, {0.2f, 0.2f, 0.2f, 1.f}},
        {"a canvas group above blocks it", [&] { group_->interactable = false; }, State::Disabled, {0.1f, 0.1f, 0.1f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        rt_.StepFrames(1);  // a flag that no event announces shows at the next update
        EXPECT_EQ(button_->currentSelectionState(), c.state);
        // The tint is kept apart from the graphic's own colour, which is why both are checked: the
        // red must survive every change of state.
        const Color t = image_->tint();
        EXPECT_FLOAT_EQ(t.r, c.tint.r);
        EXPECT_FLOAT_EQ(t.g, c.tint.g);
        EXPECT_FLOAT_EQ(t.a, c.tint.a);
        EXPECT_EQ(image_->color, kRed) << "the tint leaves the authored colour alone";
    }
}

// Pointer events reach the tint inside the call itself, whereas a plain field such as
// targetGraphic is noticed at the next frame. The test goes through both ways, and each part
// starts from the tint and selection that the part before it left.
TEST_F(SelectableTest, APointerEventTintsAtOnceAndTransitionNoneOrNoTargetLeavesTheTint) {
    input_.PointerDown(kMouse, {640, 360});
    EXPECT_FLOAT_EQ(image_->tint().r, 0.6f) << "no frame needed";
    // Released over the button, it stays selected, so the tint kept in "before" is the selected
    // 0.4 * 2 = 0.8.
    input_.PointerUp(kMouse, {640, 360});

    button_->transition = Selectable::Transition::None;
    const Color before = image_->tint();
    // A press on the empty screen deselects the button, which would bring the tint down to 0.2 if
    // the transition were still ColorTint.
    input_.PointerDown(kMouse, {100, 100});
    rt_.StepFrames(1);
    EXPECT_EQ(image_->tint(), before);

    button_->transition = Selectable::Transition::ColorTint;
    // An empty reference takes the image away from the button. The state must go on following the
    // pointer, as the Pressed check below shows, while the image keeps its 0.8.
    button_->targetGraphic = Ref<Graphic>();
    input_.PointerUp(kMouse, {100, 100});
    input_.PointerDown(kMouse, {640, 360});
    rt_.StepFrames(1);
    EXPECT_EQ(button_->currentSelectionState(), State::Pressed);
    EXPECT_EQ(image_->tint(), before);
    input_.PointerUp(kMouse, {640, 360});

    // Switched off, it leaves the graphic untinted; switched on again, it tints at once.
    button_->targetGraphic = Ref<Graphic>(image_);
    // Setting the target again raises no event, so a frame is needed before the image is tinted
    // from the current state.
    rt_.StepFrames(1);
    EXPECT_FLOAT_EQ(image_->tint().r, 0.8f);  // selected by the press
    button_->setEnabled(false);
    EXPECT_EQ(image_->tint(), Color{});
    // A further frame shows that the update of a disabled button does not put the tint back.
    rt_.StepFrames(1);
    EXPECT_EQ(image_->tint(), Color{});
    button_->setEnabled(true);
    EXPECT_FLOAT_EQ(image_->tint().r, 0.8f) << "still the event system's selection";
    // Clearing the selection tints at once too, with no frame in between. The tint expected is the
    // normal 0.2 and not the highlighted 0.4, although the mouse was last over the button before
    // it was switched off and on.
    input_.SetSelectedGameObject(nullptr);
    EXPECT_FLOAT_EQ(image_->tint().r, 0.2f);
}

TEST_F(SelectableTest, TheTintFadesOverItsDurationOnTheUnscaledClock) {
    // SetUp has already applied the normal tint with no fade, so the new duration counts from the
    // press below.
    button_->colors.fadeDuration = 0.2f;
    rt_.clock().timeScale = 0;  // a paused game's buttons still answer
    input_.PointerDown(kMouse, {640, 360});  // normal 0.2 towards pressed 0.6
    EXPECT_FLOAT_EQ(image_->tint().r, 0.2f);
    // The fade is linear: 0.05 s of 0.2 s is a quarter of the way, 0.2 + 0.25 * (0.6 - 0.2) = 0.3,
    // and the next step makes it half way, 0.4. The steps count in full although timeScale is 0.
    rt_.StepFrames(1, 0.05);
    EXPECT_FLOAT_EQ(image_->tint().r, 0.3f);
    rt_.StepFrames(1, 0.05);
    EXPECT_FLOAT_EQ(image_->tint().r, 0.4f);
    // Released halfway: the fade back starts from where the tint is.
    input_.PointerUp(kMouse, {640, 360});
    // The new fade has its own full 0.2 s, so 0.1 s is half of the way from 0.4 to 0.8.
    rt_.StepFrames(1, 0.1);
    EXPECT_FLOAT_EQ(image_->tint().r, 0.6f);  // 0.4 towards selected 0.8
    // Another 0.3 s runs well past the end, and the tint must stop at 0.8 without overshooting.
    rt_.StepFrames(3, 0.1);
    EXPECT_FLOAT_EQ(image_->tint().r, 0.8f);
}

TEST_F(SelectableTest, TemplateFieldsSetTheTargetAndColoursAndTheDumpShowsStateAndTint) {
    // The reference "." means the object that holds the button, so the target is the Image beside
    // it. Instantiating under the button's parent puts the new object on the same canvas.
    auto* made = Types::Instantiate(nlohmann::json::parse(R"({"name": "Made", "components": [
        {"type": "Engine.UI.RectTransform", "fields": {"sizeDelta": [10, 10], "anchoredPosition": [300, 0]}},
        {"type": "Engine.UI.Image"},
        {"type": "Engine.UI.Button", "fields": {"targetGraphic": {"ref": ".", "component": "Engine.UI.Image"},
          "colors": {"normalColor": [0.5, 0.5, 0.5, 1], "colorMultiplier": 1.5}}}]})"),
                                    obj_->parent());
    auto* b = made->GetComponent<Button>();
    ASSERT_TRUE(b->targetGraphic);
    EXPECT_EQ(b->targetGraphic.get(), made->GetComponent<Image>());
    EXPECT_FLOAT_EQ(b->colors.pressedColor.r, 200 / 255.f) << "a key left out keeps its default";
    rt_.StepFrames(1);
    // Normal 0.5 times the multiplier 1.5, both read from the template.
    EXPECT_FLOAT_EQ(made->GetComponent<Image>()->tint().r, 0.75f);

    // From here on the fixture's own button is tested, not the one made from the template.
    button_->interactable = false;
    rt_.StepFrames(1);
    auto dump = UiDump::Take();
    const auto button = TestSupport::DumpObject(dump, "Canvas/Button");
    // A missing object or tint ends the test here with the dump in the message, before the lines
    // below index into it.
    ASSERT_TRUE(button.is_object()) << dump.dump(1);
    auto image = TestSupport::DumpComponent(button, "Engine.UI.Image");
    ASSERT_TRUE(image["tint"].is_array()) << button.dump(1);
    EXPECT_FLOAT_EQ(image["tint"][0].get<float>(), 0.1f);
    EXPECT_FLOAT_EQ(image["tint"][3].get<float>(), 0.5f);
    EXPECT_EQ(image["color"], nlohmann::json::parse("[1, 0, 0, 1]"));
    EXPECT_EQ(TestSupport::DumpComponent(button, "Engine.UI.Button")["state"], "disabled");
}

// A field that can't be read must not stop the object from being made: each case still gets its
// Button, with the default transition and a white normal colour. The third error is matched only
// up to the field's name.
TEST_F(SelectableTest, BadTemplateFieldsAreLoggedAndLeaveTheDefaults) {
    struct Case {
        const char* fields;
        const char* error;
    } cases[] = {{R"({"colors": 3})", "field 'colors' of Engine.UI.Button: colors must be an object"},
                 {R"({"transition": "spriteSwap"})", "field 'transition' of Engine.UI.Button: transition must be none or colorTint"},
                 {R"({"colors": {"normalColor": "red"}})", "field 'colors' of Engine.UI.Button: "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // A new capture for each case, so that a message from an earlier one can't satisfy the
        // check.
        LogCapture log;
        auto desc = nlohmann::json::parse(R"({"name": "Bad", "components": [{"type": "Engine.UI.Button"}]})");
        desc["components"][0]["fields"] = nlohmann::json::parse(c.fields);
        auto* b = Types::Instantiate(desc)->GetComponent<Button>();
        EXPECT_TRUE(log.Contains(c.error));
        EXPECT_EQ(b->transition, Selectable::Transition::ColorTint);
        // The parentheses keep the macro from taking the commas inside the braces as separators of
        // its arguments.
        EXPECT_EQ(b->colors.normalColor, (Color{1.f, 1.f, 1.f, 1.f}));
    }
}

}  // namespace
