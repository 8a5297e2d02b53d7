// The script-facing pointer components over injected input: what the scripts' callbacks see and
// at which frame.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/media/Animator.h"
#include "engine/scene/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputModule.h"
#include "engine/ui/Text.h"
#include "support/ScriptHost.h"
#include "ui/input/ButtonAnimation.h"
#include "ui/input/EventListener.h"
#include "ui/input/PressReleaseButton.h"
#include "ui/input/RegexEventHandler.h"
#include "ui/styled/LinkText.h"

using namespace Engine;
using namespace Engine::UI;
using namespace HostFramework;

namespace {

// A full-screen canvas with a 200x200 "Pad" in the middle and a "Below" image under it; the
// scripts get both as globals and a `log` list their callbacks append to.
class PointerInputTest : public ::testing::Test {
protected:
    // Below is added before Pad, and later siblings lie on top, so a pointer at {640, 360} is over
    // both squares but reaches Pad first.
    void SetUp() override {
        canvas_ = SceneObject::Create("Canvas");
        canvas_->AddComponent<Canvas>();
        RectOf(canvas_)->StretchToParent();
        below_ = Add("Below");
        pad_ = Add("Pad");
        host_.state->SetGlobal("pad", pad_);
        host_.state->SetGlobal("below", below_);
        // Each entry carries the frame in which the callback ran, as in "up@2", so one string
        // comparison checks calls, order and timing together.
        host_.Eval(R"(log = {}
            function note(s) log[#log + 1] = s .. "@" .. string.format("%d", Engine.Time.frameCount) end)");
    }
    // The new object becomes the canvas's last child and so covers those added before it; tests
    // that need another stacking must re-parent.
    SceneObject* Add(const char* name) {
        auto* o = SceneObject::Create(name);
        o->SetParent(canvas_);
        RectOf(o)->sizeDelta = {200, 200};
        o->AddComponent<Image>();
        return o;
    }
    // Reading also empties the list, so each call returns just what was noted since the previous
    // one. Tests also call it and drop the result, to discard entries from their preparation.
    std::string Log() {
        std::string s = host_.Eval("local s = table.concat(log, ' '); log = {}; return s").AsText();
        return s;
    }
    // A step is a tenth of a second here; tests that need exact binary times call StepFrames with
    // 0.25 themselves.
    void Step(int n = 1) { rt_.StepFrames(n, 0.1); }

    // Declared before host_ and input_, because members are built in this order: the host takes
    // the runtime in its constructor, and the input module is looked up after that. Destruction
    // runs the other way, so the script host goes before the runtime.
    Runtime rt_;
    TestSupport::ScriptHost host_{rt_};
    SceneObject* canvas_ = nullptr;
    SceneObject* pad_ = nullptr;
    SceneObject* below_ = nullptr;
    InputModule& input_ = InputModule::Current();
};

// With frames of 0.25 s, a threshold of 0.5 is merely equalled after two frames and exceeded at
// 0.75, so the callback comes in the third. A threshold of 0 still needs one frame. The press is
// held for six frames, and the single expected entry shows that it does not repeat.
TEST_F(PointerInputTest, LongPressFiresOnceOnTheFirstFrameStrictlyAfterItsThreshold) {
    struct Case {
        double threshold;
        double timeScale;
        // The last row stops scaled time: six frames pass but the press gains no age, so nothing
        // may fire.
        int firesAfter;  // frames of 0.25 s after the press; 0: not within 6
    } cases[] = {{0.5, 1, 3}, {0.25, 1, 2}, {0.0, 1, 1}, {0.5, 0, 0}};
    for (const Case& c : cases) {
        // Registered again for every case, yet one entry is expected each time, so a new function
        // replaces the old one instead of joining it. The callback receives the threshold, which
        // ends up in the noted text.
        host_.Eval("EventListener = HostFramework.EventListener; EventListener.AddLongPress(pad, function(t) note('long' .. t) end)");
        EventListener::Get(pad_)->durationThreshold = float(c.threshold);
        rt_.clock().timeScale = c.timeScale;
        Log();
        input_.PointerDown(0, {640, 360});
        // The frame counter runs on from case to case, so the expected frame is counted from this
        // press and not from zero.
        const int64_t pressed = rt_.clock().frameCount;
        rt_.StepFrames(6, 0.25);
        input_.PointerUp(0, {640, 360});
        // The threshold is spelled out by hand because std::to_string(0.5) would give "0.500000",
        // while the script side writes "0.5".
        const std::string want = c.firesAfter ? "long" + std::string(c.threshold == 0.5 ? "0.5" : c.threshold == 0.25 ? "0.25" : "0") + "@" +
                                                    std::to_string(pressed + c.firesAfter)
                                              : "";
        EXPECT_EQ(Log(), want) << c.threshold << " scale " << c.timeScale;
    }
}

// Two kinds of click are told apart: onClick is withheld after a drag, while the clickOnly
// function runs on each release over the object, dragged or not.
TEST_F(PointerInputTest, ADragReleasedOverTheObjectSkipsOnClickAndTheNextPressClearsIt) {
    host_.Eval(R"(local E = HostFramework.EventListener
        E.AddDown(pad, function(e) note('down' .. e.pointerId) end)
        E.AddUp(pad, function(e) note('up') end)
        E.AddClick(pad, function(e) note('click') end)
        E.AddClickOnly(pad, function(e) note('clickOnly') end)
        E.AddDragBegin(pad, function(e) note('begin') end)
        E.AddDrag(pad, function(e) note('drag') end)
        E.AddDragEnd(pad, function(e) note('end') end))");
    input_.PointerDown(2, {640, 360});
    Step();
    // Moving 20 px is enough to start a drag, and the same move already delivers the first drag
    // call, hence begin and drag both in frame 1.
    input_.PointerMove(2, {660, 360});
    Step();
    input_.PointerUp(2, {660, 360});
    // The order within the release matters to scripts: up first, then clickOnly, and the end of
    // the drag last.
    EXPECT_EQ(Log(), "down2@0 begin@1 drag@1 up@2 clickOnly@2 end@2");
    // The flag outlives the release, so a script can still ask afterwards whether the gesture was
    // a drag.
    EXPECT_TRUE(EventListener::Get(pad_)->isDrag);
    // This press resets the flag. Were it left set, the release that follows would lose its click
    // as well.
    input_.PointerDown(2, {640, 360});
    input_.PointerUp(2, {640, 360});
    EXPECT_EQ(Log(), "down2@2 up@2 click@2 clickOnly@2");
}

// Disabling a listener during a long press has to close that press for the script, through an onUp
// call without an event. The callback notes 'up' when it gets an event and 'up()' when it gets
// none, which separates a real release from a close by disabling.
TEST_F(PointerInputTest, DisableAfterALongPressClosesOnlyAPressStillHeld) {
    host_.Eval(R"(HostFramework.EventListener.AddUp(pad, function(e) note(e and 'up' or 'up()') end)
        HostFramework.EventListener.Get(pad).durationThreshold = 0.1)");
    auto* l = EventListener::Get(pad_);
    input_.PointerDown(0, {640, 360});
    // Two frames make 0.2 s, beyond the 0.1 s threshold, so the press counts as long before it is
    // released.
    Step(2);
    input_.PointerUp(0, {640, 360});
    l->setEnabled(false);
    l->setEnabled(true);
    l->setEnabled(false);
    EXPECT_EQ(Log(), "up@2") << "released already: no second onUp at disable";

    l->setEnabled(true);
    input_.PointerDown(0, {640, 360});
    // The finger stays down this time. The first disable reports the close in frame 4, and the
    // second adds nothing because the press is already closed.
    Step(2);
    l->setEnabled(false);
    l->setEnabled(true);
    l->setEnabled(false);
    EXPECT_EQ(Log(), "up()@4");
}

// The pinch value is the loss of distance between the fingers times 0.012: spreading from 0.1 to
// 10.1 gives -10 * 0.012 = -0.1200, and closing from 0.3 to 0.1 gives 0.2 * 0.012 = 0.0024. A
// change of exactly 0.1 is not enough, and the move is then reported as an ordinary drag.
TEST_F(PointerInputTest, PinchNeedsTwoPressedFingersAndAChangeAboveATenthOfAPixel) {
    // Small coordinates, so a change of exactly 0.1 is exact in floats.
    RectOf(pad_)->StretchToParent();
    // With no threshold even a move of a tenth of a pixel is a drag, which these small distances
    // need.
    input_.dragThreshold = 0.f;
    struct Case {
        const char* name;
        bool withPinch;
        glm::vec2 second;  // where finger 1 goes down
        // The finger that moves. In the last row it is finger 0, since finger 1 went down at x =
        // 2000, off the pad, and so does not count as a second finger on it.
        int mover;
        glm::vec2 to;
        std::string want;
    } cases[] = {
        {"exactly 0.1 apart more", true, {0, 0.1f}, 1, {0, 0.2f}, "drag"},
        {"exactly 0.1 closer", true, {0, 0.1f}, 1, {0, 0.f}, "drag"},
        {"spread by 10", true, {0, 0.1f}, 1, {0, 10.1f}, "pinch-0.1200"},
        {"together by 0.2", true, {0, 0.3f}, 1, {0, 0.1f}, "pinch0.0024"},
        {"no pinch function", false, {0, 0.1f}, 1, {0, 10.1f}, "drag"},
        {"second finger went down elsewhere", true, {2000, 0}, 0, {0, 10.f}, "drag"},
    };
    for (const Case& c : cases) {
        // The listener lives through all cases, so the row without a pinch function must clear the
        // one set by earlier rows.
        host_.Eval(std::string("local E = HostFramework.EventListener; E.AddDrag(pad, function(e) note('drag') end)\n") +
                   (c.withPinch ? "E.AddPinch(pad, function(e, z) note(string.format('pinch%.4f', z)) end)" : "E.Get(pad).onPinch = nil"));
        input_.PointerDown(0, {0, 0});
        input_.PointerDown(1, c.second);
        Log();
        input_.PointerMove(c.mover, c.to);
        const std::string got = Log();
        // Just the name and value of the first entry are compared; the text from '@' on is the
        // frame and is cut off.
        EXPECT_EQ(got.substr(0, got.find('@')), c.want) << c.name;
        // Both fingers are lifted so that the next case starts without a press left over.
        input_.PointerUp(0, {0, 0});
        input_.PointerUp(1, c.second);
    }
}

// The first scroll meets a pad without a listener, the second one with a listener but no pinch
// function; both must pass silently. After that a wheel unit is worth 0.2, with its sign kept: 2
// gives 0.4 and -1 gives -0.2.
TEST_F(PointerInputTest, WheelZoomsOnlyWithAPinchFunction) {
    input_.Scroll({640, 360}, {0, 2});
    host_.Eval("HostFramework.EventListener.Get(pad)");
    input_.Scroll({640, 360}, {0, 2});
    EXPECT_EQ(Log(), "");
    host_.Eval("HostFramework.EventListener.AddPinch(pad, function(e, z) note(string.format('zoom%.1f', z)) end)");
    input_.Scroll({640, 360}, {0, 2});
    input_.Scroll({640, 360}, {0, -1});
    EXPECT_EQ(Log(), "zoom0.4@0 zoom-0.2@0");
}

// The callbacks note whether they were handed an event, so a call without one would show up as
// 'select()' or 'update()'.
TEST_F(PointerInputTest, SelectAndUpdateSelectComeFromTheEventSystemsSelection) {
    host_.Eval(R"(local E = HostFramework.EventListener
        E.AddSelect(pad, function(e) note(e and 'select' or 'select()') end)
        E.AddUpdateSelect(pad, function(e) note(e and 'update' or 'update()') end))");
    // A press on the pad alone selects nothing: only a selectable takes the selection by a press.
    input_.PointerDown(0, {640, 360});
    input_.PointerUp(0, {640, 360});
    Step(1);
    EXPECT_EQ(Log(), "");

    // The Button is the selectable that lets a press take the selection. The select call comes at
    // once, in frame 1, and the updates follow once per frame while the pad stays selected.
    pad_->AddComponent<Button>();
    input_.PointerDown(0, {640, 360});
    input_.PointerUp(0, {640, 360});
    Step(2);
    EXPECT_EQ(Log(), "select@1 update@2 update@3");
    input_.SetSelectedGameObject(below_);
    Step(1);
    EXPECT_EQ(Log(), "") << "deselected: no more updates";
    // Selecting from code reports at once too, without a step and without a press.
    input_.SetSelectedGameObject(pad_);
    EXPECT_EQ(Log(), "select@4");
}

// A script calling a handler itself without event data gets a script error naming the handler, and
// no callback runs.
TEST_F(PointerInputTest, HandlersCalledWithoutEventDataAreScriptErrors) {
    host_.Eval(R"(local E = HostFramework.EventListener
        for _, k in ipairs({'Down', 'Up', 'Click', 'Drag', 'Select'}) do
            E['Add' .. k](pad, function() note(k) end)
        end
        E.AddPassClick(pad, function() note('pass') end)
        HostFramework.ButtonAnimation.AddDown(pad, function() note('animDown') end))");
    host_.state->SetGlobal("anim", pad_->GetComponent<ButtonAnimation>());
    const char* calls[] = {
        "HostFramework.EventListener.Get(pad):OnPointerDown(nil)", "HostFramework.EventListener.Get(pad):OnPointerUp()",
        "HostFramework.EventListener.Get(pad):OnPointerClick(false)", "HostFramework.EventListener.Get(pad):OnDrag(pad)",
        "HostFramework.EventListener.Get(pad):OnSelect(nil)",        "anim:OnPointerDown(nil)",
        "anim:OnPointerUp({})",
    };
    for (const char* call : calls) {
        auto r = host_.state->DoString(std::string("return pcall(function() ") + call + " end)");
        ASSERT_FALSE(r[0].AsBool()) << call;
        EXPECT_NE(r[1].AsText().find("bad argument #1 to 'HostFramework."), std::string::npos) << r[1].AsText();
        EXPECT_NE(r[1].AsText().find("EventData expected"), std::string::npos) << r[1].AsText();
    }
    EXPECT_EQ(Log(), "");
    host_.Eval("HostFramework.EventListener.Get(pad):OnPointerDown(Engine.UI.PointerEventData.New())");
    EXPECT_EQ(Log(), "Down@0") << "with event data the handler runs";
}

TEST_F(PointerInputTest, PassClickTriesTheHitsBelowInOrderUntilOneHandlesIt) {
    // Hits top to bottom: Pad, Below, Bottom.
    SceneObject* bottom = Add("Bottom");
    // Re-parenting moves an object to the end of the canvas's children. Bottom was added last and
    // lay on top; after this loop the order is Bottom, Below, Pad, with Pad uppermost.
    for (SceneObject* o : {below_, pad_}) {
        o->SetParent(nullptr);
        o->SetParent(canvas_);
    }
    host_.state->SetGlobal("bottom", bottom);
    host_.Eval(R"(local E = HostFramework.EventListener
        E.AddPassClick(pad, function(e) note('pass') end)
        HostFramework.ButtonAnimation.AddDown(below, function(e) note('belowDown') end)
        HostFramework.ButtonAnimation.AddDown(bottom, function(e) note('bottomDown') end))");
    // The pad's own pass function runs first, then the click is offered downwards. Below handles
    // it, so Bottom is not asked.
    input_.PointerDown(0, {640, 360});
    input_.PointerUp(0, {640, 360});
    EXPECT_EQ(Log(), "pass@0 belowDown@0");

    below_->SetActive(false);
    input_.PointerDown(0, {640, 360});
    input_.PointerUp(0, {640, 360});
    EXPECT_EQ(Log(), "pass@0 bottomDown@0");
    bottom->SetActive(false);
    input_.PointerDown(0, {640, 360});
    input_.PointerUp(0, {640, 360});
    EXPECT_EQ(Log(), "pass@0") << "no handler below: only the pass function";
    // Pad is now the one image left under the point. The z of 7 makes no difference to the result,
    // and the second argument is compared as a layer number, not as a bit mask: 0 matches layer 0.
    EXPECT_TRUE(EventListener::raycastUI({640, 360, 7}, 0));
    pad_->layer = 5;
    EXPECT_TRUE(EventListener::raycastUI({640, 360, 0}, 5));
    EXPECT_FALSE(EventListener::raycastUI({640, 360, 0}, 3));
    EXPECT_FALSE(EventListener::raycastUI({5000, 5000, 0}, 0)) << "no hits";
}

// The scripts hand the position over as a vector table, by slots or by names; z plays no part.
TEST_F(PointerInputTest, RaycastUIFromScriptsTakesVectorTables) {
    pad_->layer = 5;
    const struct {
        const char* args;
        bool hit;
    } cases[] = {
        {"{640, 360, 0}, 5", true},         {"{x = 640, y = 360, z = 9}, 5", true}, {"{640, 360}, 5", true},
        {"{x = 640, y = 360}, 3", false},   {"{5000, 5000, 0}, 5", false},
    };
    for (auto& c : cases)
        EXPECT_EQ(host_.Eval(std::string("return HostFramework.EventListener.raycastUI(") + c.args + ")").AsBool(), c.hit)
            << c.args;
    const std::pair<const char*, const char*> refused[] = {
        {"nil, 5", "bad argument #1 to 'HostFramework.EventListener.raycastUI' (vector table expected, got nil)"},
        {"640, 5", "bad argument #1 to 'HostFramework.EventListener.raycastUI' (vector table expected, got number)"},
        {"{640, 360, 0}, 1e300", "bad argument #2 to 'HostFramework.EventListener.raycastUI' (number in range expected"},
    };
    for (auto& [args, message] : refused) {
        auto r = host_.state->DoString(std::string("return pcall(HostFramework.EventListener.raycastUI, ") + args + ")");
        EXPECT_FALSE(r[0].AsBool()) << args;
        EXPECT_NE(r[1].AsText().find(message), std::string::npos) << r[1].AsText();
    }
}

TEST_F(PointerInputTest, StackedPassClickListenersRunEachClickHandlerOnceForOneTap) {
    // Pad over Below, both passing their clicks on: Pad's click runs Below's, whose pass finds Pad
    // still running its click for this event and takes it as handled.
    host_.Eval(R"(local E = HostFramework.EventListener
        for _, o in ipairs({pad, below}) do
            E.AddPassClick(o, function(e) note('pass ' .. o.name) end)
            E.AddClick(o, function(e) note('click ' .. o.name) end)
            E.AddDown(o, function(e) note('down ' .. o.name) end)
        end)");
    input_.PointerDown(0, {640, 360});
    input_.PointerUp(0, {640, 360});
    EXPECT_EQ(Log(), "down Pad@0 click Pad@0 pass Pad@0 click Below@0 pass Below@0 down Pad@0 down Below@0");

    // A script replaying the click from its own click function: the inner replay is the one refused.
    host_.Eval(R"(local E = HostFramework.EventListener
        E.Get(below).onPassClick = nil
        E.AddClick(pad, function(e) note('click Pad'); E.Get(pad):OnPointerClick(e) end))");
    input_.PointerDown(0, {640, 360});
    input_.PointerUp(0, {640, 360});
    EXPECT_EQ(Log(), "down Pad@0 click Pad@0 pass Pad@0 click Below@0 down Below@0");
}

// Events are stored on the clip, not on the animator, so both objects playing the shared clip
// receive them. The clip is found by its name in the controller, and "idle" must stay untouched.
TEST_F(PointerInputTest, AnimationEventsCarryTheirTextAndSkipATimeTaken) {
    auto clip = std::make_shared<AnimationClip>("attack");
    clip->length = 1.f;
    auto other = std::make_shared<AnimationClip>("idle");
    auto controller = std::make_shared<AnimatorController>("c");
    controller->animationClips = {other, clip};
    pad_->AddComponent<Animator>()->runtimeAnimatorController = controller;
    // A second object plays the same clip without a listener function of its own.
    auto* twin = Add("Twin");
    twin->AddComponent<Animator>()->runtimeAnimatorController = controller;
    // Called for its effect: the twin gets a listener whose animation function is unset.
    EventListener::Get(twin);

    host_.Eval(R"(local E = HostFramework.EventListener
        E.AddAnimationEvent(pad, 'attack', function(t) note(t) end, 0.5)
        E.AddAnimationEvent(pad, 'attack', function(t) note('again ' .. t) end, 0.5)
        E.AddAnimationEventEx(pad, 'attack', 'hit', function(t) note(t) end, 0.75))");
    ASSERT_EQ(clip->events().size(), 2u) << "the same time twice adds nothing";
    // Without a text of its own an event carries the clip name and the time joined by a semicolon;
    // the Ex variant carries the text it is given, here "hit".
    EXPECT_EQ(clip->events()[0].stringParameter, "attack;0.5");
    EXPECT_EQ(clip->events()[0].functionName, "ClickEvent");
    EXPECT_TRUE(other->events().empty());

    pad_->GetComponent<Animator>()->Play("attack");
    twin->GetComponent<Animator>()->Play("attack");
    LogCapture capture;
    // Frames end at 0.25, 0.5, 0.75 and 1.0 s, so the events fall in frames 2 and 3. Neither entry
    // starts with "again": the function from the repeated call is not the one that runs.
    rt_.StepFrames(4, 0.25);
    EXPECT_EQ(Log(), "attack;0.5@2 hit@3");
    for (const LogEntry& e : capture.Entries()) EXPECT_NE(e.level, LogLevel::Exception) << e.text << "the twin's unset function is skipped";

    // Bare has no Animator, so there is no clip to attach the event to and the error reaches the
    // caller as an exception.
    SceneObject* bare = Add("Bare");
    host_.state->SetGlobal("bare", bare);
    EXPECT_THROW(host_.Eval("HostFramework.EventListener.AddAnimationEvent(bare, 'attack', function() end, 0.1)"), std::exception);
    EXPECT_TRUE(bool(EventListener::Get(bare)->onAnimatorEventClick)) << "set before the error";
}

}  // namespace

namespace {

// The first link covers characters 4 to 22 and the second 27 to 42, so 10 and 30 fall inside a
// link and 0 does not.
TEST_F(PointerInputTest, RegexLinksReportTheClickedSpanAndSkipWithoutHandlerOrText) {
    auto* text = pad_->AddComponent<Text>();
    text->text = "see https://a.example/x or http://b.example now";
    auto* link = pad_->AddComponent<LinkText>();
    auto* handler = pad_->AddComponent<RegexEventHandler>();
    host_.state->SetGlobal("handler", handler);
    host_.Eval("handler.clickHandler = function(url) note(url) end; handler.color = {1, 0, 0, 1}");
    // The handler sets up its link spans in its first frame, so they can be checked only after a
    // step.
    Step();
    ASSERT_EQ(link->spans().size(), 2u);
    EXPECT_EQ(link->spans()[0].begin, 4u);
    EXPECT_TRUE(link->ClickCharacter(10));
    EXPECT_TRUE(link->ClickCharacter(30));
    EXPECT_FALSE(link->ClickCharacter(0));
    EXPECT_EQ(Log(), "https://a.example/x@1 http://b.example@1");

    // Refresh replaces the spans found by the former pattern instead of adding to them, which
    // leaves just the word "now".
    host_.Eval("handler.Reg = 'now'; handler:Refresh(); handler.clickHandler = nil");
    ASSERT_EQ(link->spans().size(), 1u);
    EXPECT_EQ(link->spans()[0].text, "now");
    EXPECT_TRUE(link->ClickCharacter(link->spans()[0].begin)) << "the span is there, the click is skipped";
    EXPECT_EQ(Log(), "");

    LogCapture capture;
    // Below has no LinkText for the handler to work on; the next frame logs this with the object's
    // name.
    below_->AddComponent<RegexEventHandler>();
    Step();
    EXPECT_TRUE(capture.Contains("RegexEventHandler on Below has no link text"));
}

// An object template sets all three data fields, the link text on another object of the template.
TEST_F(PointerInputTest, ATemplateSetsTheRegexHandlersTextPatternAndColour) {
    LogCapture capture;
    SceneObject* o = Types::Instantiate(
        {{"name", "Panel"},
         {"components", {{{"type", "HostFramework.RegexEventHandler"},
                          {"fields", {{"text", {{"ref", "Label"}, {"component", "HostFramework.LinkText"}}}, {"Reg", "b[a-z]+"}, {"color", {0, 0, 1, 1}}}}}}},
         {"children", {{{"name", "Label"},
                        {"components", {{{"type", "Engine.UI.RectTransform"}}, {{"type", "Engine.UI.Text"}, {"fields", {{"text", "a blue sky"}}}},
                                        {{"type", "HostFramework.LinkText"}}}}}}}},
        canvas_);
    Step();
    EXPECT_FALSE(capture.Contains("unknown field"));
    EXPECT_FALSE(capture.Contains("has no link text"));
    const auto& spans = o->Find("Label")->GetComponent<LinkText>()->spans();
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].text, "blue");
    EXPECT_EQ(spans[0].color, (Color{0, 0, 1, 1}));
}

// A tap on the press-release button: its press shows, both delegates run, and its click stays the
// button's; the light forwarder on another object passes down and up with the event data.
TEST_F(PointerInputTest, PressAndReleaseReachTheScriptsDelegates) {
    auto* button = pad_->AddComponent<PressReleaseButton>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    SceneObject* side = Add("Side");
    RectOf(side)->anchoredPosition = {400, 0};
    host_.state->SetGlobal("button", button);
    host_.state->SetGlobal("side", side);
    host_.Eval(R"(button.onPointerDown = function() note('press') end
        button.onPointerUp = function() note('release') end
        local A = HostFramework.ButtonAnimation
        A.AddDown(side, function(e) note('down ' .. tostring(e ~= nil)) end)
        A.AddUp(side, function(e) note('up ' .. tostring(e ~= nil)) end))");
    input_.PointerDown(0, {640, 360});
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Pressed);
    EXPECT_EQ(Log(), "press@0");
    input_.PointerUp(0, {640, 360});
    EXPECT_NE(button->currentSelectionState(), Selectable::SelectionState::Pressed);
    EXPECT_EQ(Log(), "release@0");
    EXPECT_EQ(clicks, 1);

    input_.PointerDown(1, {1040, 360});
    input_.PointerUp(1, {1040, 360});
    EXPECT_EQ(Log(), "down true@0 up true@0");

    // Without delegates the button still presses and clicks.
    host_.Eval("button.onPointerDown = nil; button.onPointerUp = nil");
    input_.PointerDown(0, {640, 360});
    input_.PointerUp(0, {640, 360});
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(clicks, 2);
}

// The creation delegate of a listener on an object still inactive runs when the object first
// becomes active; on an active one it was passed before the script could assign it. The destroy
// delegate runs when the object goes at the end of the frame.
TEST_F(PointerInputTest, LifecycleListenerAwakesWithItsObjectAndReportsItsDestruction) {
    SceneObject* idle = Add("Idle");
    idle->SetActive(false);
    host_.state->SetGlobal("idle", idle);
    host_.Eval(R"(for _, o in ipairs({idle, pad}) do
            local L = HostFramework.LifecycleListener.Get(o)
            L.onAwake = function() note('awake ' .. o.name) end
            L.onEnable = function() note('enable ' .. o.name) end
            L.onDestroy = function() note('destroy ' .. o.name) end
        end)");
    EXPECT_EQ(Log(), "");
    idle->SetActive(true);
    EXPECT_EQ(Log(), "awake Idle@0 enable Idle@0");
    Step();
    Destroy(idle);
    EXPECT_EQ(Log(), "") << "not before the end of the frame";
    Step();
    EXPECT_EQ(Log(), "destroy Idle@2");
    DestroyImmediate(pad_);
    EXPECT_EQ(Log(), "destroy Pad@2");
}

// No 'enable' is expected, because the listener is enabled on being added, before the script can
// assign onEnable. Deactivating the object reports 'disable' at once, still in frame 1.
TEST_F(PointerInputTest, LifecycleListenerForwardsTriggersAndVisibility) {
    host_.Eval(R"(local L = HostFramework.LifecycleListener.Get(pad)
        L.onEnable = function() note('enable') end
        L.onStart = function() note('start') end
        L.onTriggerEnter = function(c) note('enter ' .. c.gameObject.name) end
        L.onTriggerExit = function(c) note('exit') end
        L.onBecameVisible = function() note('visible') end
        L.onBecameInvisible = function() note('invisible') end
        L.onDisable = function() note('disable') end)");
    Step();
    auto* other = below_->AddComponent<Collider>();
    FireTriggerEnter(pad_, other);
    FireTriggerExit(pad_, other);
    FireBecameVisible(pad_);
    FireBecameInvisible(pad_);
    pad_->SetActive(false);
    EXPECT_EQ(Log(), "start@1 enter Below@1 exit@1 visible@1 invisible@1 disable@1");
}

}  // namespace

namespace {

TEST_F(PointerInputTest, LinkSpansAreColouredAndAPointerClickOnOneReportsIt) {
    auto* label = SceneObject::Create("Label");
    label->SetParent(canvas_);
    RectOf(label)->sizeDelta = {400, 40};
    auto* text = label->AddComponent<Text>();
    text->text = "go http://a.b now";
    auto* link = label->AddComponent<LinkText>();
    std::vector<std::string> clicked;
    link->AddRegex("https?://(?:[!-~]+\\.)+[!-~]+", Color{1, 0, 0, 1}, [&](const std::string& s) { clicked.push_back(s); });
    // Built here so that the mesh can be read without waiting for a frame.
    text->Rebuild();
    const auto& v = text->mesh().vertices();
    // Every character has four vertices, spaces included, so character n starts at vertex 4 * n.
    ASSERT_EQ(v.size(), 17u * 4);
    EXPECT_EQ(v[3 * 4].color, ToColor32(Color{1, 0, 0, 1})) << "first character of the link";
    EXPECT_EQ(v[12 * 4].color, ToColor32(Color{1, 0, 0, 1})) << "last character of the link";
    EXPECT_EQ(v[13 * 4].color, ToColor32(text->color)) << "after the link";

    // The centre of a character inside the link, from the mesh back to the screen.
    const Rect screen = RectOf(label)->ScreenRect();
    // Mesh positions are relative to the pivot of the rectangle, so the pivot's place on the
    // screen has to be added to them.
    const glm::vec2 origin = screen.min + screen.size() * RectOf(label)->pivot;
    // Vertices 0 and 2 of a character are opposite corners, and their mean is its centre.
    const glm::vec2 c = (glm::vec2(v[7 * 4].position) + glm::vec2(v[7 * 4 + 2].position)) * 0.5f + origin;
    input_.PointerDown(0, c);
    input_.PointerUp(0, c);
    EXPECT_EQ(clicked, std::vector<std::string>{"http://a.b"});
    // The "g" of "go" lies outside the link, so this click must leave the count at one.
    const glm::vec2 before = (glm::vec2(v[0].position) + glm::vec2(v[2].position)) * 0.5f + origin;
    input_.PointerDown(0, before);
    input_.PointerUp(0, before);
    EXPECT_EQ(clicked.size(), 1u);
}

}  // namespace
