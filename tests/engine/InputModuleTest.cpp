// Injected pointers as the handlers see them: press, click, drag after the threshold, enter and exit
// along the hierarchy, the wheel bubbling up, touches and keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputModule.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

// Indexed by the numeric value of EventKind, so the names have to stay in the enum's order, and a
// new kind needs an entry here.
const char* kKindNames[] = {"down", "up", "click", "enter", "exit", "beginDrag", "drag", "endDrag", "scroll",
                            "select", "updateSelected", "drop", "deselect", "move", "potentialDrag", "submit", "cancel"};

// A canvas at the screen's centre with a 100x100 panel and a 40x40 box inside it; each has an
// image and a trigger that records what it was sent.
class InputModuleTest : public ::testing::Test {
protected:
    // The canvas fills the screen and both rectangles are centred on it at (640, 360).
    // Horizontally the box covers 620 to 660 and the panel 590 to 690, which the positions in the
    // tests rely on.
    void SetUp() override {
        canvas_ = SceneObject::Create("Canvas");
        canvas_->AddComponent<Canvas>();
        RectOf(canvas_)->StretchToParent();
        panel_ = Add("Panel", canvas_, {100, 100});
        box_ = Add("Box", panel_, {40, 40});
    }
    SceneObject* Add(const std::string& name, SceneObject* parent, glm::vec2 size) {
        auto* o = SceneObject::Create(name);
        o->SetParent(parent);
        RectOf(o)->sizeDelta = size;
        o->AddComponent<Image>();
        auto* t = o->AddComponent<EventTrigger>();
        // One listener for each kind, with name and k captured by value since both are gone when
        // events arrive. The log therefore shows the order across objects as well as kinds.
        for (int k = 0; k < kEventKindCount; ++k)
            t->triggers(EventKind(k)).AddListener([this, name, k](BaseEventData&) { log_.push_back(name + ":" + kKindNames[k]); });
        return o;
    }
    // Hands over the log and leaves it empty, so each check covers only the events since the last
    // one.
    std::vector<std::string> Take() { return std::exchange(log_, {}); }

    Runtime rt_;
    SceneObject* canvas_ = nullptr;
    SceneObject* panel_ = nullptr;
    SceneObject* box_ = nullptr;
    std::vector<std::string> log_;
    // Members are initialized in declaration order, so rt_ already exists when the current module
    // is looked up.
    InputModule& input_ = InputModule::Current();
};

using Log = std::vector<std::string>;

TEST_F(InputModuleTest, TapEntersPressesClicksAndExitsAlongTheHierarchy) {
    input_.PointerDown(0, {640, 360});
    EXPECT_EQ(Take(), (Log{"Box:enter", "Panel:enter", "Box:down", "Box:potentialDrag"}));
    EXPECT_EQ(input_.touchCount(), 1);
    // x = 675 is past the box's edge at 660 but inside the panel's at 690, so the box is left and
    // the panel is not. The drag still belongs to the pressed box.
    input_.PointerMove(0, {675, 360});  // onto the panel only, 35 px: a drag
    EXPECT_EQ(Take(), (Log{"Box:exit", "Box:beginDrag", "Box:drag"}));
    input_.PointerUp(0, {675, 360});
    // Up and endDrag go to the box that was pressed and dragged, drop to the panel now under the
    // pointer. A lifted finger is no longer over anything, so the panel is left last.
    EXPECT_EQ(Take(), (Log{"Box:up", "Panel:drop", "Box:endDrag", "Panel:exit"}))
        << "released over another object: no click";
    EXPECT_EQ(input_.touchCount(), 0);

    input_.PointerDown(0, {640, 360});
    input_.PointerUp(0, {640, 360});
    EXPECT_EQ(Take(), (Log{"Box:enter", "Panel:enter", "Box:down", "Box:potentialDrag", "Box:up", "Box:click", "Box:exit",
                           "Panel:exit"}));
}

TEST_F(InputModuleTest, DragThresholdAndADragReleasedOverThePressedObjectStillClicks) {
    // The threshold is 10 px and includes 10 itself: 9.9 does not drag, 10 does. Even 15 px ends
    // at x = 655, still on the box, so the click arrives in all three cases.
    struct Case {
        float move;
        bool drags;
    } cases[] = {{9.9f, false}, {10.f, true}, {15.f, true}};
    for (const Case& c : cases) {
        input_.PointerDown(3, {640, 360});
        input_.PointerMove(3, {640 + c.move, 360});
        input_.PointerUp(3, {640 + c.move, 360});
        const Log log = Take();
        auto has = [&](const std::string& s) { return std::find(log.begin(), log.end(), s) != log.end(); };
        EXPECT_EQ(has("Box:beginDrag"), c.drags) << c.move;
        EXPECT_EQ(has("Box:endDrag"), c.drags) << c.move;
        EXPECT_TRUE(has("Box:click")) << c.move;
    }
}

TEST_F(InputModuleTest, WheelBubblesToTheNearestScrollHandlerAndKeysAndTouchesAreKept) {
    // A disabled trigger handles nothing, so the box gets no enter event and the wheel passes up
    // to the panel.
    box_->GetComponent<EventTrigger>()->setEnabled(false);
    input_.Scroll({640, 360}, {0, 2});
    EXPECT_EQ(Take(), (Log{"Panel:enter", "Panel:scroll"}));
    EXPECT_EQ(input_.mousePosition(), glm::vec2(640, 360));

    input_.PointerDown(4, {600, 360});
    input_.PointerDown(1, {610, 360});
    input_.PointerMove(4, {601, 361});
    ASSERT_EQ(input_.touchCount(), 2);
    // Touches are listed in the order they were pressed, not by finger id, and a move updates the
    // entry in place.
    EXPECT_EQ(input_.touches()[0].fingerId, 4);
    EXPECT_EQ(input_.touches()[0].position, glm::vec2(601, 361));
    EXPECT_EQ(input_.touches()[1].fingerId, 1);

    input_.KeyDown("Escape");
    EXPECT_TRUE(input_.GetKey("Escape"));
    input_.KeyUp("Escape");
    EXPECT_FALSE(input_.GetKey("Escape"));
}

TEST_F(InputModuleTest, ButtonShowsPressedWhileHeldAndClicksOnRelease) {
    // Takes the recording trigger out, leaving the button as the box's only event handler.
    box_->GetComponent<EventTrigger>()->setEnabled(false);
    auto* b = box_->AddComponent<Button>();
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    input_.PointerMove(InputModule::kMousePointer, {640, 360});
    EXPECT_EQ(b->currentSelectionState(), Button::SelectionState::Highlighted);
    input_.PointerDown(InputModule::kMousePointer, {640, 360});
    EXPECT_EQ(b->currentSelectionState(), Button::SelectionState::Pressed);
    EXPECT_EQ(clicks, 0);
    input_.PointerUp(InputModule::kMousePointer, {640, 360});
    // The pointer is still over the button, so selected ranks above highlighted; clearing the
    // selection below brings the highlight back.
    EXPECT_EQ(b->currentSelectionState(), Button::SelectionState::Selected) << "the press selected it";
    EXPECT_EQ(clicks, 1);
    input_.SetSelectedGameObject(nullptr);
    EXPECT_EQ(b->currentSelectionState(), Button::SelectionState::Highlighted);
    b->interactable = false;
    // Read right after the flag is set, with no frame stepped in between.
    EXPECT_EQ(b->currentSelectionState(), Button::SelectionState::Disabled);
}

TEST_F(InputModuleTest, SelectionMovesWithDeselectFirstAndTheSelectedObjectGetsAnUpdateEveryFrame) {
    input_.SetSelectedGameObject(box_);
    EXPECT_EQ(Take(), (Log{"Box:select"}));
    input_.SetSelectedGameObject(box_);
    EXPECT_EQ(Take(), Log{}) << "already selected";
    input_.SetSelectedGameObject(panel_);
    EXPECT_EQ(Take(), (Log{"Box:deselect", "Panel:select"}));
    rt_.StepFrames(2);
    EXPECT_EQ(Take(), (Log{"Panel:updateSelected", "Panel:updateSelected"}));

    // A press on another object that takes selections clears the old one; it does not select
    // the pressed object itself (only a selectable does that).
    input_.PointerDown(0, {640, 360});
    // The old selection is cleared before the down event, so a handler of that event already sees
    // nothing selected.
    EXPECT_EQ(Take(), (Log{"Box:enter", "Panel:enter", "Panel:deselect", "Box:down", "Box:potentialDrag"}));
    EXPECT_EQ(input_.currentSelectedGameObject(), nullptr);
    input_.PointerUp(0, {640, 360});
    Take();
    rt_.StepFrames(1);
    EXPECT_EQ(Take(), Log{});

    // A button pressed selects itself; the handlers of its object hear it.
    auto* b = box_->AddComponent<Button>();
    input_.PointerDown(0, {640, 360});
    EXPECT_EQ(input_.currentSelectedGameObject(), box_);
    input_.PointerUp(0, {640, 360});
    // Select falls between down and potentialDrag because the button selects its object while
    // handling the press.
    EXPECT_EQ(Take(), (Log{"Box:enter", "Panel:enter", "Box:down", "Box:select", "Box:potentialDrag", "Box:up", "Box:click", "Box:exit",
                           "Panel:exit"}));
    EXPECT_EQ(b->currentSelectionState(), Button::SelectionState::Selected);
    // A destroyed selection reads as none.
    DestroyImmediate(box_);
    EXPECT_EQ(input_.currentSelectedGameObject(), nullptr);
    // A frame with the destroyed object as the last selection must pass without an update being
    // sent to it.
    rt_.StepFrames(1);
}

TEST_F(InputModuleTest, KeysNavigateTheSelectedObject) {
    struct Case {
        const char* key;
        const char* event;  // nullptr: nothing
        MoveDirection dir;
        glm::vec2 vector;
    } cases[] = {{"LeftArrow", "Box:move", MoveDirection::Left, {-1, 0}}, {"UpArrow", "Box:move", MoveDirection::Up, {0, 1}},
                 {"RightArrow", "Box:move", MoveDirection::Right, {1, 0}}, {"DownArrow", "Box:move", MoveDirection::Down, {0, -1}},
                 {"Return", "Box:submit", MoveDirection::None, {}},        {"KeypadEnter", "Box:submit", MoveDirection::None, {}},
                 {"Escape", "Box:cancel", MoveDirection::None, {}},        {"Space", nullptr, MoveDirection::None, {}}};
    MoveDirection dir = MoveDirection::None;
    glm::vec2 vector{0.f};
    box_->GetComponent<EventTrigger>()->triggers(EventKind::Move).AddListener([&](BaseEventData& e) {
        auto* axis = dynamic_cast<AxisEventData*>(&e);
        // A failed assertion returns from this listener only; the test itself goes on.
        ASSERT_NE(axis, nullptr);
        dir = axis->moveDir;
        vector = axis->moveVector;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        input_.KeyDown(c.key);
        EXPECT_EQ(Take(), Log{}) << "nothing selected, nothing sent";
        // The key has to be released, or the next KeyDown would count as held and send nothing.
        input_.KeyUp(c.key);

        input_.SetSelectedGameObject(box_);
        Take();
        // Reset, so that a direction left by the previous case cannot satisfy this one.
        dir = MoveDirection::None;
        input_.KeyDown(c.key);
        input_.KeyDown(c.key);  // held: no second event
        EXPECT_EQ(Take(), c.event ? Log{c.event} : Log{});
        EXPECT_EQ(dir, c.dir);
        // For submit, cancel and unused keys no move event arrives and vector keeps an older
        // value, so it is not compared.
        if (c.dir != MoveDirection::None) {
            EXPECT_EQ(vector, c.vector);
        }
        input_.KeyUp(c.key);
        input_.SetSelectedGameObject(nullptr);
        Take();
    }
}

TEST_F(InputModuleTest, AHeldArrowMovesAgainAfterAPauseThenAtAStepsRateUntilReleased) {
    std::vector<MoveDirection> moves;
    box_->GetComponent<EventTrigger>()->triggers(EventKind::Move).AddListener(
        [&](BaseEventData& e) { moves.push_back(static_cast<AxisEventData&>(e).moveDir); });
    input_.SetSelectedGameObject(box_);
    // With scaled time standing still, a repeat can only come from unscaled time.
    rt_.clock().timeScale = 0;  // the unscaled clock counts
    input_.KeyDown("RightArrow");
    // 0.125 is exact in binary, so four frames make precisely 0.5 s. The repeat needs more than
    // that; the fifth frame, at 0.625 s, brings the second move.
    rt_.StepFrames(4, 0.125);  // 0.5 s: not yet past the pause
    EXPECT_EQ(moves.size(), 1u);
    rt_.StepFrames(1, 0.125);
    EXPECT_EQ(moves.size(), 2u);
    rt_.StepFrames(2, 0.125);  // each step is past the 0.1 s interval
    EXPECT_EQ(moves.size(), 4u);
    input_.KeyDown("UpArrow");  // another arrow takes over, with its own pause
    // The new arrow moves at once, which is the fifth event. Its own pause then covers these 0.5
    // s, and the sixth follows one frame later.
    rt_.StepFrames(4, 0.125);
    ASSERT_EQ(moves.size(), 5u);
    EXPECT_EQ(moves.back(), MoveDirection::Up);
    input_.KeyUp("RightArrow");
    rt_.StepFrames(1, 0.125);
    EXPECT_EQ(moves.size(), 6u) << "releasing the other arrow does not stop it";
    input_.KeyUp("UpArrow");
    rt_.StepFrames(4, 0.125);
    EXPECT_EQ(moves.size(), 6u);
    EXPECT_EQ(moves.front(), MoveDirection::Right);
}

TEST_F(InputModuleTest, ASelectionChangeAskedForDuringAnotherIsRefused) {
    LogCapture capture;
    // Asks for another selection from inside the select event, while the module is still changing
    // the first one. The request is dropped with a log line, not queued: the box never gets a
    // select event.
    panel_->GetComponent<EventTrigger>()->triggers(EventKind::Select).AddListener([&](BaseEventData&) { input_.SetSelectedGameObject(box_); });
    input_.SetSelectedGameObject(panel_);
    EXPECT_EQ(input_.currentSelectedGameObject(), panel_);
    EXPECT_EQ(Take(), (Log{"Panel:select"}));
    EXPECT_TRUE(capture.Contains("input: selecting Box while the selection is changing is refused"));
    input_.SetSelectedGameObject(nullptr);
    EXPECT_EQ(Take(), (Log{"Panel:deselect"})) << "the guard was let go";
}

}  // namespace
