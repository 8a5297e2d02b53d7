// The style tables, the styled text and the toolkit's value types as the scripts use them.
#include <gtest/gtest.h>

#include "engine/ui/RingOutline.h"
#include "engine/ui/Text.h"
#include "lua/Lua.h"
#include "lua/ValueTypes.h"
#include "ui/StyleFixture.h"
#include "ui/styled/CommonText.h"

namespace StyleTest {
namespace {

// Runs Lua scripts against the bound style classes and compares the returned values, and the
// objects the scripts changed, with what C++ sees. SetUp prepares the packed tables first and then
// a fresh Lua state with the classes bound. One test builds a colour table wholly in Lua, the
// other restyles an object made by the fixture from the packed tables.
class StyleScriptTest : public StyleFixture {
protected:
    void SetUp() override {
        StyleFixture::SetUp();
        Lua::SearchPaths::Clear();
        state_ = std::make_unique<Lua::State>();
        state_->BindClasses();
    }
    void TearDown() override {
        // The Lua state goes first, while the resource manager and bundles behind the objects it
        // may hold still exist.
        state_.reset();
        StyleFixture::TearDown();
    }
    std::unique_ptr<Lua::State> state_;
};

TEST_F(StyleScriptTest, ScriptsBuildAColourTableAndLookUpByName) {
    // The name map is built by the first lookup and kept, so replacing t.types changes nothing
    // until InitDic rebuilds it. After that "Red" is the yellow record, given as a plain array of
    // three numbers.
    auto result = state_->DoString(R"(
        local t = HostFramework.ColorData()
        local red = HostFramework.ColorType()
        red.name = "Red"
        red.aliasName = "first"
        red.color = {r = 1, g = 0, b = 0, a = 1}
        local yellow = HostFramework.ColorType()
        yellow.name = "Red"
        yellow.color = {1, 1, 0}
        t.types = {red, yellow}
        assert(t.dict == nil, "no map before the first lookup")
        assert(t:GetDataByValue("Red").aliasName == "first", "the first record of a name wins")
        assert(t.dict.Red ~= nil)
        t.types = {yellow}
        assert(t:GetDataByValue("Red").aliasName == "first", "stale until InitDic")
        t:InitDic()
        local c = t:GetDataByValue("Red").color
        assert(t:GetDataByValue("Blue") == nil)
        return c.r, c.g, c.b, c.a, #t.types
    )");
    ASSERT_EQ(result.size(), 5u);
    EXPECT_EQ(result[0].AsNumber(), 1);
    EXPECT_EQ(result[1].AsNumber(), 1);
    EXPECT_EQ(result[2].AsNumber(), 0);
    EXPECT_EQ(result[3].AsNumber(), 1);  // alpha defaults to 1
    EXPECT_EQ(result[4].AsNumber(), 1);
}

TEST_F(StyleScriptTest, ScriptsRestyleTextsAndSetToolkitValues) {
    auto* o = Styled("Plain", "Small");
    state_->SetGlobal("styled", o->GetComponent<HostFramework::CommonText>());
    state_->SetGlobal("label", o);
    // The first fit adds the ring outline, the second adds the plain shadow behind it.
    // GetComponent for Shadow therefore finds the ring, and the exact lookup is needed to reach
    // the shadow. AdjustTextColor fits again, which overwrites the shadow distance and text colour
    // the script has just set.
    auto result = state_->DoString(R"(
        assert(HostFramework.CommonText.NonBreakingSpace == "\194\160")
        local names = {}
        for i, r in ipairs(styled:getTypesList()) do names[i] = r.name end
        assert(#styled:getFontSizeList() == 2)
        styled.nameType = "OutlineOnly"
        styled:fit()
        styled.nameType = "ShadowOutline"
        styled.fontSizeNameType = "Big"
        styled:fit()
        local text = label:GetComponent("Engine.UI.Text")
        local shadow = label:GetComponentExact("Engine.UI.Shadow")
        local ring = label:GetComponent("Engine.UI.RingOutline")
        local first = label:GetComponent("Engine.UI.Shadow")
        assert(first == ring and shadow ~= ring, "a ring outline is a kind of shadow")
        shadow.effectDistance = {x = 5, y = -6}
        text.color = {r = 0.25, g = 0.5, b = 1}
        local rt = label:GetComponent("Engine.UI.RectTransform")
        rt.sizeDelta = {300, 40}
        styled:AdjustTextColor(true, 1, 0, 1)
        return names[1], #names, text.fontSize, ring.ringCount, rt.sizeDelta.x, text.color.a
    )");
    ASSERT_EQ(result.size(), 6u);
    EXPECT_EQ(result[0].AsText(), "Full");
    EXPECT_EQ(result[1].AsNumber(), 6);
    EXPECT_EQ(result[2].AsNumber(), 40);
    EXPECT_EQ(result[3].AsNumber(), 5);
    EXPECT_EQ(result[4].AsNumber(), 300);
    EXPECT_EQ(result[5].AsNumber(), 1);
    EXPECT_EQ(o->GetComponentExact<Engine::UI::Shadow>()->effectDistance(), glm::vec2(1, -1));  // the fit restyled it
    const auto c = o->GetComponent<Engine::UI::Text>()->color;
    EXPECT_FLOAT_EQ(c.r, c.g);  // "Red" desaturated to grey
    // Pure red has one channel at 1 and two at 0, so its grey value is the weight of red alone.
    EXPECT_NEAR(c.r, 0.2125f, 1e-6);
}

TEST_F(StyleScriptTest, ARestyleInTheFrameOfCreationReachesTheOutlineThatStays) {
    // Creation put a fresh outline after the authored one, which goes at the end of the frame.
    struct Case {
        const char* name;
        const char* restyle;
        Engine::Color colour;
        glm::vec2 distance;
    } cases[] = {
        {"another style", "styled.nameType = 'OutlineOnly'; styled:fit()", {0, 0, 0, 1}, {1, 1}},
        {"a colour adjustment", "styled:AdjustTextColor(true, 1, 1, 0)", {0, 0, 0, 1}, {2, 2}},
        {"after a second fresh outline", "styled:fitTextOutLine(); styled.nameType = 'OutlineOnly'; styled:fit()", {0, 0, 0, 1}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* o = Styled("ShadowOutline", "Big", "abc", {{{"type", "Engine.UI.RingOutline"}}});
        state_->SetGlobal("styled", o->GetComponent<HostFramework::CommonText>());
        state_->DoString(c.restyle);
        rt_.StepFrames(1);
        auto rings = o->GetComponents<Engine::UI::RingOutline>();
        ASSERT_EQ(rings.size(), 1u);
        EXPECT_EQ(rings[0]->effectColor(), c.colour);
        EXPECT_EQ(rings[0]->effectDistance(), c.distance);
        Engine::DestroyImmediate(o);
    }
}

}  // namespace
}  // namespace StyleTest
