// The recycling list as the scripts use it: its fill callback, its refills with their defaults,
// scrolling to a cell, the item count and the value-changed callback.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/AssetKinds.h"
#include "engine/SceneObject.h"
#include "engine/Types.h"
#include "engine/ui/Widgets.h"
#include "lua/Lua.h"
#include "ListTree.h"
#include "support/RuntimeFixture.h"
#include "support/ScriptHost.h"
#include "ui/RecyclingDataListView.h"

using namespace Engine;

namespace {

// Drives a list through Lua alone and then checks it from both sides, by script globals and by the
// component's own state. The view is 300 high and a cell 50, so six cells fill it.
class RecyclingListScriptTest : public TestSupport::RuntimeFixture {
protected:
    void SetUp() override {
        auto* canvas = SceneObject::Create("Canvas");
        canvas->AddComponent<UI::Canvas>();
        list_ = Types::Instantiate(ListTree({300, 300}), canvas)->GetComponent<HostFramework::RecyclingDataListView>();
        cell_ = std::make_shared<Template>(
            "Cell", nlohmann::json{{"name", "Cell"},
                                   {"components", {{{"type", "Engine.UI.RectTransform"}, {"fields", {{"sizeDelta", {300, 50}}}}}}}});
        // The script state gets the list and the template through their base classes, Component
        // and Asset.
        host_.state->SetGlobal("list", static_cast<Component*>(list_));
        host_.state->SetGlobal("cell", static_cast<Asset*>(cell_.get()));
    }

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

}  // namespace
