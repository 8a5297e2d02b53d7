// The recycling list as the scripts use it: its fill callback, its refills with their defaults,
// scrolling to a cell, the item count and the value-changed callback.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "ListTree.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/ui/Canvas.h"
#include "lua/Lua.h"
#include "support/RuntimeFixture.h"
#include "support/ScriptHost.h"
#include "ui/lists/ListCellSource.h"
#include "ui/lists/RecyclingDataListView.h"

using namespace Engine;

namespace {

class RecyclingListScriptTest : public TestSupport::RuntimeFixture {
protected:
    void SetUp() override {
        canvas_ = SceneObject::Create("Canvas");
        canvas_->AddComponent<UI::Canvas>();
        cell_ = std::make_shared<Template>(
            "Cell", nlohmann::json{{"name", "Cell"},
                                   {"components", {{{"type", "Engine.UI.RectTransform"}, {"fields", {{"sizeDelta", {300, 50}}}}}}}});
        host_.state->SetGlobal("cell", static_cast<Asset*>(cell_.get()));
        NewList();
    }
    // A 300 x 300 list, the scripts' `list`.
    void NewList() {
        list_ = Types::Instantiate(ListTree({300, 300}), canvas_)->GetComponent<HostFramework::RecyclingDataListView>();
        host_.state->SetGlobal("list", static_cast<Component*>(list_));
    }

    // A new list of 40 items showing 0 to 5, whose cells run the script's `onHide` from their
    // OnDisable and `onFill` from their fill, each once; `hidden` and `filled` are the last such cells.
    void NewListWithCellCallbacks() {
        NewList();
        host_.state->DoString(R"(
            onHide, onFill = nil, nil
            list.prefab = cell
            list.provideDataCallback = function(c, index)
                filled = c
                HostFramework.LifecycleListener.Get(c).onDisable = function()
                    hidden = c
                    if onHide then local f = onHide; onHide = nil; f() end
                end
                if onFill then local f = onFill; onFill = nil; f() end
            end
            list.totalCount = 40
            list:RefillCells()
        )");
    }

    SceneObject* canvas_ = nullptr;
    HostFramework::RecyclingDataListView* list_ = nullptr;
    std::shared_ptr<Template> cell_;
    TestSupport::ScriptHost host_{rt};  // last: its state goes before the template it was given
};

TEST_F(RecyclingListScriptTest, ScriptsFillCellsRefillScrollAndHearThePosition) {
    // Item indices are zero-based in the callback as well, unlike Lua tables. Refilling happens
    // inside RefillCells, so the cells can be checked without a step.
    host_.state->DoString(R"(
        filled = {}
        list.prefab = cell
        list.provideDataCallback = function(c, index) filled[#filled + 1] = index end
        list.onValueChanged = function(pos) lastY = pos.y end
        list.totalCount = 40
        list:RefillCells()
    )");
    EXPECT_EQ(list_->ShownItems(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(host_.state->DoString("return table.concat(filled, ' ')")[0].AsText(), "0 1 2 3 4 5");
    // GetFirstItem hands Lua two results, the item and its offset, and they are taken before the
    // scroll request changes anything.
    host_.state->DoString(R"(
        list:RefillCells(20, false, 10)
        first, offset = list:GetFirstItem()
        list:ScrollToCell(34, 0)
    )");
    EXPECT_EQ(host_.state->DoString("return first")[0].AsNumber(), 20);
    EXPECT_EQ(host_.state->DoString("return offset")[0].AsNumber(), 10);
    // A scroll with speed 0 waits for the end of the frame, so a step is needed. With 40 items, 34
    // is the last index that can stand at the top: 40 - 6.
    rt.StepFrames(1);
    EXPECT_EQ(list_->ShownItems(), (std::vector<int>{34, 35, 36, 37, 38, 39})) << "the end can come no further up";
    rt.StepFrames(1);
    host_.state->DoString("list:ScrollToCellWithinTime(0, 0.1)");
    rt.StepFrames(10);
    EXPECT_EQ(list_->ShownItems().front(), 0);
    // The normalized position is 1 at the top and 0 at the end.
    EXPECT_NEAR(host_.state->DoString("return lastY")[0].AsNumber(), 1.0, 1e-6) << "at the top";
    EXPECT_EQ(host_.state->DoString("return list.totalCount")[0].AsNumber(), 40);
}

// A cell's script callback that changes the list while the list hands cells out or back (a cell's
// OnHide, the fill callback) acts as if it came after the list's own change: every cell in view is
// active under the content, and every cell waiting for reuse is hidden and not in view.
TEST_F(RecyclingListScriptTest, AChangeFromACellsCallbackRunsAfterTheListsOwnChange) {
    const std::vector<int> late = {20, 21, 22, 23, 24, 25};
    struct Case {
        const char* name;
        const char* setup;    // sets `onHide` or `onFill` for the cells, each run once
        const char* trigger;  // the list's own change during which the callback comes
        std::vector<int> shown;
    } cases[] = {
        {"OnHide of a cell being returned refills", "onHide = function() list:RefillCells(20) end", "list:ClearCells()", late},
        {"OnHide clears the cells", "onHide = function() list:ClearCells() end", "list.totalCount = 3; list:RefillCells(0)", {}},
        {"the fill callback clears the cells", "onFill = function() list:ClearCells() end", "list:RefillCells(10)", {}},
        {"OnHide in a scroll refills", "onHide = function() list:RefillCells(20) end",
         "list:RefillCells(0, false, 25); list.verticalNormalizedPosition = 1", late},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewListWithCellCallbacks();
        host_.state->DoString(c.setup);
        host_.state->DoString(c.trigger);
        ASSERT_TRUE(host_.state->DoString("return onHide == nil and onFill == nil")[0].AsBool()) << "the callback ran";

        SceneObject* content = list_->content->gameObject();
        const std::vector<int> shown = list_->ShownItems();
        EXPECT_EQ(shown, c.shown);
        size_t active = 0;
        for (size_t i = 0; i < content->childCount(); ++i) active += content->GetChild(i)->activeSelf() ? 1 : 0;
        EXPECT_EQ(active, shown.size()) << "every cell in view is shown, and only those";
        EXPECT_EQ(content->childCount(), shown.size()) << "cells waiting for reuse are not under the content";
        size_t waiting = 0;
        for (size_t i = 0; i < list_->gameObject()->childCount(); ++i) {
            SceneObject* o = list_->gameObject()->GetChild(i);
            if (o == content) continue;
            EXPECT_FALSE(o->activeSelf());
            ++waiting;
        }
        EXPECT_EQ(waiting, list_->cellSource()->returnedCount());
        float offset = -1;
        const int first = list_->GetFirstItem(offset);
        if (!shown.empty()) {
            EXPECT_EQ(first, shown.front());
            EXPECT_EQ(offset, 0.f) << "the view shows the first cell's top";
        }
        // Reusing the waiting cells hands each out once.
        host_.state->DoString("list.totalCount = 40; list.provideDataCallback = nil; list:RefillCells(0)");
        EXPECT_EQ(list_->ShownItems(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(content->childCount(), 6u);
        for (size_t i = 0; i < content->childCount(); ++i) EXPECT_TRUE(content->GetChild(i)->activeSelf());
    }
}

// A cell's callback that destroys the list or its content ends the list's change there; one that
// destroys its own cell leaves a list that shows live cells again at the next change.
TEST_F(RecyclingListScriptTest, ACellsCallbackThatDestroysTheListEndsTheChangeQuietly) {
    struct Case {
        const char* name;
        const char* setup;
        const char* trigger;
        bool listStays;
    } cases[] = {
        {"OnHide destroys the list", "onHide = function() Engine.Object.DestroyImmediate(list.gameObject) end",
         "list.totalCount = 3; list:RefillCells(0)", false},
        {"the fill destroys the list", "onFill = function() Engine.Object.DestroyImmediate(list.gameObject) end", "list:RefillCells(10)",
         false},
        {"the fill destroys the content", "onFill = function() Engine.Object.DestroyImmediate(list.content.gameObject) end",
         "list:RefillCells(10)", true},
        {"OnHide destroys its cell", "onHide = function() Engine.Object.DestroyImmediate(hidden) end", "list:ClearCells()", true},
        {"the fill destroys its cell", "onFill = function() Engine.Object.DestroyImmediate(filled) end", "list:RefillCells(10)", true},
        {"the fill in a scroll destroys its cell", "onFill = function() Engine.Object.DestroyImmediate(filled) end",
         "list.verticalNormalizedPosition = 0.5", true},
        {"a reused cell's OnEnable destroys it",
         "local c = filled; HostFramework.LifecycleListener.Get(c).onEnable = function() Engine.Object.DestroyImmediate(c) end",
         "list:ClearCells(); list:RefillCells(0)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewListWithCellCallbacks();
        Engine::Ref<Component> list(list_);
        host_.state->DoString(c.setup);
        LogCapture log;
        EXPECT_NO_THROW(host_.state->DoString(c.trigger));
        rt.StepFrames(2);
        EXPECT_EQ(log.Count("", LogLevel::Exception) + log.Count("", LogLevel::Error), 0u)
            << (log.Entries().empty() ? "" : log.Entries().front().text);
        EXPECT_EQ(bool(list), c.listStays);
        if (list && list_->content) {
            host_.state->DoString("list:RefillCells(0)");
            SceneObject* content = list_->content->gameObject();
            ASSERT_EQ(content->childCount(), 6u);
            for (size_t i = 0; i < content->childCount(); ++i) EXPECT_TRUE(content->GetChild(i)->activeSelf());
        }
    }
}

// Counts, starts and positions are the scripts' numbers, up to the ends of the integer range: the
// list's arithmetic on them does not overflow, it shows the item they ask for (positions that far
// out are beyond a float's cell precision, so only that item is checked), and it makes no more
// cells than its view holds.
TEST_F(RecyclingListScriptTest, ExtremeCountsStartsAndPositionsShowTheItemTheyAskFor) {
    struct Case {
        const char* script;
        int item;  // shown first, or -1: nothing shown
    } cases[] = {
        {"list.totalCount = 2147483647; list:RefillCells(2147483640)", 2147483640},
        {"list.totalCount = 2147483647; list.contentConstraintCount = 2; list:RefillCells(2147483640)", 2147483640},
        {"list.totalCount = 2147483647; list:RefillCells(2147483000, false, 0, true)", 2147483000},
        {"list.totalCount = 2147483647; list:ScrollToCell(2147483646, 0)", 2147483646},
        {"list:RefillCells(-2147483648, false, 0, true)", 0},
        {"list.verticalNormalizedPosition = -1e30", 39},
        {"list.totalCount = -2147483648; list:RefreshDelCell(-2147483648)", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        NewListWithCellCallbacks();
        host_.state->DoString(c.script);
        rt.StepFrames(1);
        const std::vector<int> shown = list_->ShownItems();
        if (c.item < 0) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front(), c.item);
        EXPECT_LE(shown.size(), 14u);
    }
}

TEST_F(RecyclingListScriptTest, AViewThatWouldNeedThousandsOfCellsIsAScriptError) {
    auto flat = std::make_shared<Template>(
        "Flat", nlohmann::json{{"name", "Flat"}, {"components", {{{"type", "Engine.UI.RectTransform"}, {"fields", {{"sizeDelta", {300, 0}}}}}}}});
    host_.state->SetGlobal("flat", static_cast<Asset*>(flat.get()));
    struct Case {
        const char* script;  // on a new list
        bool refused;
    } cases[] = {
        {"list.prefab = cell; list.totalCount = 20000; list.contentConstraintCount = 20000; list:RefillCells()", true},
        {"list.prefab = flat; list.totalCount = 20000; list:RefillCells()", true},
        {"list.prefab = flat; list.totalCount = 4096; list:RefillCells()", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        NewList();
        host_.state->DoString(std::string("ok, err = pcall(function() ") + c.script + " end)");
        EXPECT_EQ(!host_.state->DoString("return ok")[0].AsBool(), c.refused);
        if (c.refused) {
            EXPECT_NE(host_.state->DoString("return tostring(err)")[0].AsText().find("is more than 4096"), std::string::npos);
        }
        EXPECT_LE(list_->content->gameObject()->childCount(), 4096u);
        DestroyImmediate(list_->gameObject());
    }
}

}  // namespace
