// The scripts' recycling list on the manual clock: its end-of-frame step, scrolling to a cell,
// the correction near the end, the rebuild after a count change, its own cells and their messages,
// the entrance hook and dragging.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ListTree.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputModule.h"
#include "engine/ui/UiDump.h"
#include "support/DumpLookup.h"
#include "support/RuntimeFixture.h"
#include "ui/lists/EnterAnimDefault.h"
#include "ui/lists/EnterAnimFade.h"
#include "ui/lists/GroupAnim.h"
#include "ui/lists/ListCellSource.h"
#include "ui/lists/MyScrollView.h"
#include "ui/lists/RecyclingDataListView.h"
#include "ui/lists/TestAdd.h"

using namespace Engine;
using namespace Engine::UI;
using namespace HostFramework;

namespace {

// Records the messages its cell is sent.
class CellProbe : public Component {
    // This name, the one given to Register and the one in the cell template in MakeList must stay
    // the same, since the template finds the type by its text.
    ENGINE_TYPE_NAME("Test.CellProbe")
public:
    std::vector<std::string> got;
    // A message with a text is stored as "method text", one without as the bare method name.
    // Returning true tells the sender that it was handled.
    bool ReceiveMessage(std::string_view method, const std::string& text) override {
        got.push_back(std::string(method) + (text.empty() ? "" : " " + text));
        return true;
    }
};
// The value itself is of no interest; initialising it registers the probe before the tests run and
// build templates that name it.
const bool probeRegistered = [] {
    Types::Register<CellProbe>("Test.CellProbe");
    return true;
}();

// The defaults give a view of six lines. Tests override fields with designated initialisers, which
// must follow the order of declaration.
struct ListShape {
    int perLine = 1;
    bool vertical = true;
    glm::vec2 view{300, 300};
    glm::vec2 cell{300, 50};
    int count = 100;
    bool ownFade = false;  // the list's object carries an entrance of its own
};

class RecyclingListViewTest : public TestSupport::RuntimeFixture {
protected:
    // The canvas is made once per test and shared by its lists, while each call builds a new cell
    // template. The list is given a plain pointer; ownership stays with cellTemplate_ until the
    // next call replaces it.
    RecyclingDataListView* MakeList(const ListShape& s) {
        if (!canvas_) {
            canvas_ = SceneObject::Create("Canvas");
            canvas_->AddComponent<Canvas>();
        }
        nlohmann::json more = {{{"type", "Engine.UI.Image"}}};
        if (s.ownFade) more.push_back({{"type", "HostFramework.EnterAnimFade"}});
        const nlohmann::json tree = ListTree(
            s.view, {{"vertical", s.vertical}, {"horizontal", !s.vertical}, {"contentConstraintCount", s.perLine}, {"totalCount", s.count}},
            more);
        cellTemplate_ = std::make_shared<Template>(
            "Cell", nlohmann::json{{"name", "Cell"},
                                   {"components",
                                    {{{"type", "Engine.UI.RectTransform"}, {"fields", {{"sizeDelta", {s.cell.x, s.cell.y}}}}},
                                     {{"type", "Test.CellProbe"}}}}});
        auto* list = Types::Instantiate(tree, canvas_)->GetComponent<RecyclingDataListView>();
        list->SetPrefab(cellTemplate_.get());
        return list;
    }
    // Both ends are included, so Range(0, 5) has six items.
    static std::vector<int> Range(int from, int to) {
        std::vector<int> v;
        for (int i = from; i <= to; ++i) v.push_back(i);
        return v;
    }
    static int First(RecyclingListView* l) {
        float offset = 0;
        return l->GetFirstItem(offset);
    }
    void Step(int n = 1) { rt.StepFrames(n, 1.0 / 60.0); }

    SceneObject* canvas_ = nullptr;
    std::shared_ptr<Template> cellTemplate_;
};

// Creating the list shows nothing yet; the fill comes with the first step. firstEnable turns true
// at that first fill and survives disabling, but a list with no items leaves it false however many
// frames pass.
TEST_F(RecyclingListViewTest, AListGivenItsCountFillsItsViewInItsFirstEndOfFrameStep) {
    auto* list = MakeList({});
    EXPECT_TRUE(list->ShownItems().empty());
    EXPECT_FALSE(list->firstEnable);
    Step();
    EXPECT_EQ(list->ShownItems(), Range(0, 5));
    EXPECT_TRUE(list->firstEnable);
    list->setEnabled(false);
    list->setEnabled(true);
    EXPECT_TRUE(list->firstEnable) << "stays set";

    auto* empty = MakeList({.count = 0});
    Step(2);
    EXPECT_TRUE(empty->ShownItems().empty());
    EXPECT_FALSE(empty->firstEnable) << "a list without items waits";
}

// A speed of 0 queues a refill in refillActions instead of moving at once. The queue is worked off
// in call order at the end of the frame, so both run and the later one determines the view.
TEST_F(RecyclingListViewTest, ScrollToCellWithoutSpeedRefillsAtTheEndOfTheFrameInCallOrder) {
    auto* list = MakeList({});
    Step();
    LogCapture log;
    list->ScrollToCell(10, 0);
    list->ScrollToCell(57, 0);
    EXPECT_EQ(First(list), 0) << "nothing before the end-of-frame step";
    EXPECT_EQ(list->refillActions.size(), 2u);
    Step();
    EXPECT_EQ(First(list), 57) << "the second refill decides";
    EXPECT_TRUE(list->refillActions.empty());

    // With 100 items the valid indices are 0 to 99, so these are the nearest ones outside. Each of
    // the two methods logs its own message, hence two per index, and nothing is queued.
    for (int bad : {-1, 100}) {
        list->ScrollToCell(bad, 0);
        list->ScrollToCellWithinTime(bad, 1);
    }
    EXPECT_EQ(log.Count("invalid index -1"), 2u);
    EXPECT_EQ(log.Count("invalid index 100"), 2u);
    EXPECT_TRUE(list->refillActions.empty());
}

TEST_F(RecyclingListViewTest, AnAnimatedScrollReachesTheCellOverFramesAndATimedOneInItsTime) {
    auto* list = MakeList({});
    Step();
    list->ScrollToCell(20, 600);  // 1000 px at 600 px/s
    // At 60 frames a second, 600 px/s is 10 px a frame. Thirty frames make about 300 px, or six
    // cells, and the whole 1000 px take about 100, which the next 80 frames complete.
    Step(30);
    EXPECT_GT(First(list), 0);
    EXPECT_LT(First(list), 20);
    Step(80);
    EXPECT_EQ(First(list), 20);
    list->ScrollToCellWithinTime(40, 0.5f);  // 1000 px in 30 steps, the first one at once
    // The call has already made the first of the 30 steps, so after 28 more one is still to come;
    // the next three frames include it with some to spare.
    Step(28);
    EXPECT_LT(First(list), 40);
    Step(3);
    EXPECT_EQ(First(list), 40);
    // The last cells cannot come to the top: the scroll stops at the end.
    list->SrollToCell(99, 10000);
    // From item 40 to item 94 are 54 * 50 = 2700 px. At 10000 px/s that takes about 17 frames, so
    // the scroll has stopped at the end by now.
    Step(30);
    EXPECT_EQ(list->ShownItems(), Range(94, 99));
}

TEST_F(RecyclingListViewTest, RefillsWaitForPlayModeWhileTheListStillFillsItsView) {
    auto dumped = [] {
        return TestSupport::DumpComponent(TestSupport::DumpObject(UiDump::Take(), "Canvas/List"), "HostFramework.RecyclingDataListView");
    };
    rt.app().isPlaying = false;
    auto* list = MakeList({});
    Step();
    auto d = dumped();
    EXPECT_EQ(d["itemTypeStart"], 0);
    EXPECT_EQ(d["itemTypeEnd"], 6) << "its own first fill is no refill";

    list->RefillCells(10);
    list->RefillCells(12, false, 0, true);
    list->ScrollToCell(20, 0);
    Step();
    d = dumped();
    EXPECT_EQ(d["itemTypeStart"], 0);
    ASSERT_FALSE(d["cells"].empty());
    EXPECT_EQ(d["cells"][0]["item"], 0);

    rt.app().isPlaying = true;
    list->RefillCells(10);
    EXPECT_EQ(dumped()["itemTypeStart"], 10);
    EXPECT_EQ(dumped()["cells"][0]["item"], 10);
    list->ScrollToCell(20, 0);
    Step();
    EXPECT_EQ(dumped()["itemTypeStart"], 20);
}

// A refill fills the whole view: with its start's line below the view's start (a negative offset),
// the lines above it that are in view are shown too, as a scroll to the same place shows them.
TEST_F(RecyclingListViewTest, ARefillShowsEveryLineInViewAroundItsStart) {
    struct Case {
        const char* name;
        ListShape shape;
        int start;
        float offset;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {"the start's line two cells down", {}, 10, -100, Range(8, 13)},
        {"a grid: whole lines above", {.perLine = 3, .cell = {100, 50}}, 31, -60, Range(24, 44)},
        {"nothing above the first item", {}, 0, -100, Range(0, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* list = MakeList(c.shape);
        Step();
        list->RefillCells(c.start, false, c.offset);
        EXPECT_EQ(list->ShownItems(), c.shown);
        list->UpdateBounds(true);
        EXPECT_EQ(list->ShownItems(), c.shown) << "the scroll's fill at the same place shows the same";
        DestroyImmediate(list->gameObject());
    }
}

// Starting at 97 of 100 would leave most of the view empty. If the items make up whole lines the
// list is refilled from its end; otherwise the start moves back to the beginning of a line.
TEST_F(RecyclingListViewTest, TheCorrectionMovesTheStartBackOrRefillsFromTheEnd) {
    struct Case {
        const char* name;
        ListShape shape;
        int start;
        int shownFrom;  // the first item shown after the refill
        const char* log;  // nullptr: none
    };
    // Six lines fit the view in each row with a sized cell. With three per line that is 18 items:
    // 100 - 18 = 82, which belongs to the line beginning at 81. With four per line it is 100 - 24
    // = 76, already a line start. A cell of height 0 gives no line count to work with, so the
    // start stays at 97.
    const Case cases[] = {
        {"room after the start", {}, 10, 10, nullptr},
        {"whole lines: from the end", {}, 97, 94, "in RefillCellsFromEnd"},
        {"a part line at the end: the start moves back", {.perLine = 3, .cell = {100, 50}}, 97, 81, "out RefillCellsFromEnd"},
        {"grid of whole lines: from the end", {.perLine = 4, .cell = {75, 50}}, 97, 76, "in RefillCellsFromEnd"},
        {"horizontal: the view's width counts", {.vertical = false, .view = {300, 100}, .cell = {50, 100}}, 97, 94,
         "in RefillCellsFromEnd"},
        {"a cell of no size: no correction", {.cell = {300, 0}}, 97, 97, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* list = MakeList(c.shape);
        Step();
        // Opened after the first fill, so it holds just what the refill below writes.
        LogCapture log;
        // The fourth argument asks for the correction; the calls in other tests leave it out or
        // pass false.
        list->RefillCells(c.start, false, 0, true);
        EXPECT_EQ(list->itemTypeStart(), c.shownFrom);
        EXPECT_EQ(log.Contains("RefillCellsFromEnd"), c.log != nullptr);
        if (c.log) {
            EXPECT_TRUE(log.Contains(c.log));
        }
        // Removed at once so that the next case does not run beside this list.
        DestroyImmediate(list->gameObject());
    }
}

// The view holds five cells of 50 px. What is shown after a count change depends on whether the
// end was in view and whether the first item shown still exists.
TEST_F(RecyclingListViewTest, RefreshDelCellShowsWhatRemainsAroundTheOldView) {
    struct Case {
        const char* name;
        int showFrom;  // -1: the end
        int newCount;
        std::vector<int> shown;
        float normalizedY;  // < 0: not checked
    };
    // In the first row 25 to 29 were in view and the list is at its end again with 20 to 24. In
    // the last row item 10 is gone and 4 is the new last item, so it is shown alone.
    const Case cases[] = {
        {"the end was in view: from item 0 at the same position", -1, 25, Range(20, 24), 0.f},
        {"the end was not in view: from the first item in view", 10, 28, Range(10, 14), -1.f},
        {"the first item in view was deleted: from the new last item", 10, 5, {4}, -1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* list = MakeList({.view = {300, 250}, .count = 30});
        Step();
        if (c.showFrom < 0) list->RefillFromEnd();
        else list->RefillCells(c.showFrom);
        // The rebuild is done inside the call, so the checks follow without a step.
        list->RefreshDelCell(c.newCount);
        EXPECT_EQ(list->totalCount, c.newCount);
        EXPECT_EQ(list->ShownItems(), c.shown);
        if (c.normalizedY >= 0) {
            EXPECT_NEAR(list->normalizedPosition().y, c.normalizedY, 1e-5);
        }
        DestroyImmediate(list->gameObject());
    }
}

// A cell learns its index through a ScrollCellIndex message with the number as text, and its
// return through ScrollCellReturn. Returned cells are kept inactive under the list's own object,
// outside the content.
TEST_F(RecyclingListViewTest, OwnCellsAreToldWhenTheyAreFilledAndReturnedAndAreReused) {
    auto* list = MakeList({});
    Step();
    auto* content = list->content->gameObject();
    ASSERT_EQ(content->childCount(), 6u);
    auto* firstCell = content->GetChild(0);
    EXPECT_EQ(firstCell->GetComponent<CellProbe>()->got, std::vector<std::string>{"ScrollCellIndex 0"});
    list->ClearCells();
    EXPECT_EQ(content->childCount(), 0u);
    EXPECT_EQ(firstCell->parent(), list->gameObject()) << "returned below the list";
    EXPECT_FALSE(firstCell->activeSelf());
    EXPECT_EQ(firstCell->GetComponent<CellProbe>()->got.back(), "ScrollCellReturn");
    EXPECT_EQ(list->cellSource()->returnedCount(), 6u);
    // Six cells are needed and six are waiting, so the refill takes them all and moves them back
    // under the content.
    list->RefillCells(50);
    EXPECT_EQ(list->cellSource()->returnedCount(), 0u) << "the returned cells come back first";
    EXPECT_EQ(list->gameObject()->childCount(), 1u) << "no new copies: only the content";
    EXPECT_EQ(list->ShownItems(), Range(50, 55));
}

TEST_F(RecyclingListViewTest, ADragScrollsRecyclesAndSpringsBackAtTheTop) {
    auto* list = MakeList({});
    Step();
    auto& input = InputModule::Current();
    const glm::vec2 at = list->viewRect()->ScreenRect().center();
    input.PointerDown(0, at);
    input.PointerMove(0, at + glm::vec2(0, 20));  // past the drag threshold: the drag starts here
    input.PointerMove(0, at + glm::vec2(0, 145));
    // The drag counts from where it started, so 145 - 20 = 125 px, or two and a half cells. The
    // view then covers 125 to 425 px: items 2 to 8, with the first and last cut off.
    Step();
    EXPECT_EQ(list->ShownItems(), Range(2, 8));
    // The sum counts the content object and every cell, shown or returned, so at most eight cells
    // exist for a view that shows seven.
    EXPECT_LE(list->gameObject()->childCount() + list->content->gameObject()->childCount(), 9u) << "cells are reused";
    input.PointerUp(0, at + glm::vec2(0, 145));
    // Enough frames for the inertia to run out completely; the velocity must end at exactly zero,
    // not merely near it.
    Step(400);
    EXPECT_EQ(list->velocity, glm::vec2(0.f));
    const int resting = First(list);
    EXPECT_GE(resting, 2) << "inertia carried it further";
    // Pulled down past the top, it springs back.
    list->RefillCells(0);
    input.PointerDown(0, at);
    input.PointerMove(0, at - glm::vec2(0, 20));
    input.PointerMove(0, at - glm::vec2(0, 120));
    // The content is now held beyond its top edge, which shows as a negative y. The spring works
    // after the release and brings it back within two seconds.
    Step();
    EXPECT_LT(list->content->anchoredPosition.y, 0.f);
    input.PointerUp(0, at - glm::vec2(0, 120));
    Step(120);
    EXPECT_NEAR(list->content->anchoredPosition.y, 0.f, 1e-3);
    EXPECT_EQ(list->ShownItems(), Range(0, 5));
}

// doAnim only requests the entrance, and the next end-of-frame step starts it and clears animPlay.
// A rising alpha over the two steps after that proves that it is not begun anew each frame.
TEST_F(RecyclingListViewTest, TheEntranceRunsOnceInTheFirstEndOfFrameStepAfterDoAnim) {
    auto* list = MakeList({});
    Step();
    list->doAnim();
    Step();
    auto* cell = list->content->gameObject()->GetChild(0);
    EXPECT_FLOAT_EQ(cell->GetComponent<CanvasGroup>()->alpha, 0.f) << "started, not yet moved";
    EXPECT_FALSE(list->animPlay);
    Step();
    const float once = cell->GetComponent<CanvasGroup>()->alpha;
    EXPECT_GT(once, 0.f);
    Step();
    EXPECT_GT(cell->GetComponent<CanvasGroup>()->alpha, once) << "not started again";
    EXPECT_FLOAT_EQ(list->content->gameObject()->GetComponent<CanvasGroup>()->alpha, 1.f);
    // One tween for each of the six cells in view. The refill below passes true as its last
    // argument, and the number must not change.
    EXPECT_EQ(list->animPlayer->tweeners().size(), 6u);
    list->RefillCells(0, false, 0, false, true);
    EXPECT_EQ(list->animPlayer->tweeners().size(), 6u) << "needAnim starts nothing";

    auto* empty = MakeList({.count = 0});
    Step();
    // Without cells there is nothing to fade in: the content is hidden and stays so, with no tween
    // to bring it back.
    empty->PlayEnterAnimation();
    EXPECT_FLOAT_EQ(empty->content->gameObject()->GetComponent<CanvasGroup>()->alpha, 0.f);
    EXPECT_TRUE(empty->animPlayer->tweeners().empty());
}

// The list chooses its entrance by the cells per line: more than one gives the fade, exactly one
// the default. A component already on the list's object takes precedence, and no second one is
// added beside it.
TEST_F(RecyclingListViewTest, AGridFadesInASingleLineSlidesInAndAnOwnEntranceIsKept) {
    auto* grid = MakeList({.perLine = 3, .cell = {100, 50}});
    EXPECT_NE(dynamic_cast<EnterAnimFade*>(grid->animPlayer->anim.get()), nullptr);
    EXPECT_FALSE(grid->animPlayer->initPlay);
    auto* single = MakeList({});
    EXPECT_NE(dynamic_cast<EnterAnimDefault*>(single->animPlayer->anim.get()), nullptr);
    auto* own = MakeList({.ownFade = true});
    EXPECT_EQ(own->animPlayer->anim.get(), own->gameObject()->GetComponent<EnterAnimFade>());
    EXPECT_EQ(own->gameObject()->GetComponent<EnterAnimDefault>(), nullptr);
}

// The test reads the press and not the held state: three frames with the key down add one item.
// The list is also refilled from item 0, although it stood at item 2 before.
TEST_F(RecyclingListViewTest, TestAddAddsAnItemEachTimeTheKeyGoesDown) {
    auto* list = MakeList({.count = 3});
    list->gameObject()->AddComponent<TestAdd>();
    Step();
    list->RefillCells(2);
    auto& input = InputModule::Current();
    input.KeyDown("a");
    Step(3);  // held: once
    EXPECT_EQ(list->totalCount, 4);
    EXPECT_EQ(list->ShownItems(), Range(0, 3)) << "shown again from the top";
    input.KeyUp("a");
    // A frame with the key up lies between the presses, so that the second counts as a new one.
    Step();
    input.KeyDown("a");
    Step();
    EXPECT_EQ(list->totalCount, 5);
    input.KeyUp("a");
}

// A press alone is not a drag; Dragging turns true once the pointer has moved past the threshold
// and false again on release.
TEST_F(RecyclingListViewTest, AScrollViewTellsWhileItIsDragged) {
    auto* canvas = SceneObject::Create("Canvas2");
    canvas->AddComponent<Canvas>();
    auto* view = SceneObject::Create("View");
    view->SetParent(canvas);
    RectOf(view)->sizeDelta = {300, 300};
    view->AddComponent<Image>();
    auto* content = SceneObject::Create("Content");
    content->SetParent(view);
    auto* crect = RectOf(content);
    crect->anchorMin = crect->anchorMax = crect->pivot = {0.f, 1.f};
    // The content is 700 px taller than the view, so a scroll of 100 px stays in range and the
    // content follows the pointer one to one.
    crect->sizeDelta = {300, 1000};
    auto* scroll = view->AddComponent<MyScrollView>();
    scroll->content = crect;
    auto& input = InputModule::Current();
    const glm::vec2 at = RectOf(view)->ScreenRect().center();
    input.PointerDown(0, at);
    EXPECT_FALSE(scroll->Dragging());
    input.PointerMove(0, at + glm::vec2(0, 20));
    input.PointerMove(0, at + glm::vec2(0, 120));
    EXPECT_TRUE(scroll->Dragging());
    // The first 20 px go into starting the drag, so 120 - 20 = 100 px are left as movement.
    EXPECT_FLOAT_EQ(crect->anchoredPosition.y, 100.f);
    input.PointerUp(0, at + glm::vec2(0, 120));
    EXPECT_FALSE(scroll->Dragging());
}

// The movement fields belong to the ScrollRect base, and each derived type has to accept them from
// a template under its own type name.
TEST_F(RecyclingListViewTest, EveryScrollKindReadsTheMovementFieldsOfItsTemplate) {
    for (const char* type : {"HostFramework.MyScrollView", "HostFramework.RecyclingListView",
                             "HostFramework.RecyclingDataListView"}) {
        SCOPED_TRACE(type);
        nlohmann::json tree = {
            {"name", "Scroll"},
            {"components",
             {{{"type", "Engine.UI.RectTransform"}},
              {{"type", type}, {"fields", {{"inertia", false}, {"elasticity", 0.25}, {"decelerationRate", 0.5}}}}}}};
        // Asking for the base class finds whichever derived component the template made, so one
        // set of checks serves all three.
        auto* scroll = Types::Instantiate(tree, nullptr)->GetComponent<ScrollRect>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_FALSE(scroll->inertia);
        EXPECT_FLOAT_EQ(scroll->elasticity, 0.25f);
        EXPECT_FLOAT_EQ(scroll->decelerationRate, 0.5f);
    }
}

}  // namespace
