// Rectangles, native sizes, layout groups and the preferred-size rule of the toolkit.
#include <gtest/gtest.h>

#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasUpdate.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutUtility.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

class RectLayoutTest : public ::testing::Test {
protected:
    // This method hides the component's name inside the class, hence UI::Canvas in the tests
    // below. RectOf is called for its effect, as it gives the object a rectangle, and its result
    // is dropped.
    SceneObject* Canvas(glm::vec2 size = {400, 300}) {
        auto* o = SceneObject::Create("Canvas");
        o->AddComponent<UI::Canvas>()->referenceSize = size;
        RectOf(o);
        return o;
    }
    // With the default anchors the child sits at the middle of its parent and sizeDelta is its
    // size.
    SceneObject* Child(SceneObject* parent, const std::string& name, glm::vec2 size) {
        auto* o = SceneObject::Create(name);
        o->SetParent(parent);
        RectOf(o)->sizeDelta = size;
        return o;
    }
    // The fixture's vectors own the texture and the sprite; the caller gets a plain pointer that
    // is good until the end of the test. As they hold shared pointers, adding more sprites does
    // not move the earlier ones.
    Sprite* MakeSprite(int w, int h) {
        textures_.push_back(std::make_shared<Texture>("tex", w, h));
        sprites_.push_back(std::make_shared<Sprite>("spr", Ref<Texture>(textures_.back().get()), w, h));
        return sprites_.back().get();
    }

    Runtime rt_;
    std::vector<std::shared_ptr<Texture>> textures_;
    std::vector<std::shared_ptr<Sprite>> sprites_;
};

TEST_F(RectLayoutTest, RectIsSizedWithinTheParentAndCentredOnThePivot) {
    auto* canvas = Canvas();
    auto* fixed = RectOf(Child(canvas, "Fixed", {120, 40}));
    // rect() is measured from the pivot. With the pivot at the top left corner, x runs from 0 to
    // 120 and y from -40 up to 0.
    fixed->pivot = {0.f, 1.f};
    EXPECT_EQ(fixed->rect().min, glm::vec2(0, -40));
    EXPECT_EQ(fixed->rect().max, glm::vec2(120, 0));

    // Stretched across the parent's width with 10 taken off: the width follows the parent.
    auto* wide = RectOf(Child(canvas, "Wide", {-10, 50}));
    wide->anchorMin = {0.f, 0.5f};
    wide->anchorMax = {1.f, 0.5f};
    EXPECT_EQ(wide->rect().size(), glm::vec2(390, 50));
    // SetSize leaves the anchors alone and works out sizeDelta from them: across the stretched
    // axis 200 - 400 = -200, and on the other axis, where both anchors meet, plainly 60.
    wide->SetSize({200, 60});
    EXPECT_EQ(wide->rect().size(), glm::vec2(200, 60));
    EXPECT_EQ(wide->sizeDelta, glm::vec2(-200, 60));
}

// A canvas nested for its sorting order is not a second screen: under a root canvas without a
// rectangle of its own it keeps its size and place, as its children do.
TEST_F(RectLayoutTest, ANestedCanvasKeepsItsRectangleAndOnlyTheRootCoversTheScreen) {
    auto* root = SceneObject::Create("Root");
    root->AddComponent<UI::Canvas>()->referenceSize = {400, 300};
    auto* pad = SceneObject::Create("Pad");
    pad->SetParent(root);
    RectOf(pad)->sizeDelta = {100, 50};
    pad->AddComponent<UI::Canvas>();
    // The pad is centred on the root's 400x300 screen, so its corner is at 200 - 50 and 150 - 25.
    // The inner child is centred on the pad in turn: 200 - 10 and 150 - 5.
    EXPECT_EQ(RectOf(pad)->ScreenRect().min, glm::vec2(150, 125));
    EXPECT_EQ(RectOf(pad)->ScreenRect().max, glm::vec2(250, 175));
    EXPECT_EQ(RectOf(Child(pad, "Inner", {20, 10}))->ScreenRect().min, glm::vec2(190, 145));

    auto* alone = SceneObject::Create("Alone");
    RectOf(alone)->sizeDelta = {100, 50};
    alone->AddComponent<UI::Canvas>()->referenceSize = {400, 300};
    // A canvas with no canvas above it takes the reference size as its rectangle, whatever its
    // sizeDelta says.
    EXPECT_EQ(RectOf(alone)->ScreenRect().size(), glm::vec2(400, 300));
}

TEST_F(RectLayoutTest, SetNativeSizeTakesTheSpritePixelsAndNothingWithoutASprite) {
    auto* canvas = Canvas();
    auto* o = Child(canvas, "Img", {5, 5});
    auto* img = o->AddComponent<Image>();
    img->SetNativeSize();
    EXPECT_EQ(RectOf(o)->sizeDelta, glm::vec2(5, 5));
    img->sprite = MakeSprite(64, 32);
    img->SetNativeSize();
    EXPECT_EQ(RectOf(o)->rect().size(), glm::vec2(64, 32));

    // The anchors now span the canvas's width of 400. A bare sizeDelta of 64 would come out 464
    // wide, so the native size has to hold for the rectangle itself, whichever anchors it had.
    RectOf(o)->anchorMin = {0, 0};
    RectOf(o)->anchorMax = {1, 0};
    img->SetNativeSize();
    EXPECT_EQ(RectOf(o)->rect().size(), glm::vec2(64, 32));
}

// The second argument is the axis, 0 for width and 1 for height. Each axis is settled on its own:
// the layout element's 7 replaces the sprite's 30 in width, while the height still comes from the
// sprite.
TEST_F(RectLayoutTest, PreferredSizeTakesTheLayoutElementThenTheGroupThenTheGraphic) {
    auto* canvas = Canvas();
    auto* o = Child(canvas, "Img", {5, 5});
    EXPECT_EQ(LayoutUtility::GetPreferredSize(o, 0), 0.f);  // nothing to ask
    o->AddComponent<Image>()->sprite = MakeSprite(30, 12);
    EXPECT_EQ(LayoutUtility::GetPreferredSize(o, 0), 30.f);
    auto* e = o->AddComponent<LayoutElement>();
    e->preferredWidth = 7;
    EXPECT_EQ(LayoutUtility::GetPreferredSize(o, 0), 7.f);
    EXPECT_EQ(LayoutUtility::GetPreferredSize(o, 1), 12.f);  // the element says nothing on this axis
}

// "sizes" and "topLefts" run in parallel and must be equally long, since the test reads
// topLefts[i] for each child it made.
struct GroupCase {
    const char* name;
    bool horizontal;
    float spacing;
    std::vector<glm::vec2> sizes;
    std::vector<glm::vec2> topLefts;  // of each child, relative to the group's top left corner
    glm::vec2 preferred;
};

class LayoutGroupTest : public RectLayoutTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(LayoutGroupTest, PlacesChildrenByPreferredSizeWithSpacing) {
    const GroupCase& c = GetParam();
    auto* canvas = Canvas();
    auto* group = Child(canvas, "Group", {300, 200});
    RectOf(group)->pivot = {0.f, 1.f};
    // The two group types have no common pointer type of their own, so one branch is cast to the
    // base and the other converts to match.
    HorizontalOrVerticalLayoutGroup* g = c.horizontal ? static_cast<HorizontalOrVerticalLayoutGroup*>(group->AddComponent<HorizontalLayoutGroup>())
                                                      : group->AddComponent<VerticalLayoutGroup>();
    g->spacing = c.spacing;
    std::vector<SceneObject*> kids;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
        // The children start at 1x1, so the expected places can only come from the preferred
        // sizes: with 1x1 the row's second child would be at 6 and not at 15.
        auto* k = Child(group, "K" + std::to_string(i), {1, 1});
        auto* e = k->AddComponent<LayoutElement>();
        e->preferredWidth = c.sizes[i].x;
        e->preferredHeight = c.sizes[i].y;
        kids.push_back(k);
    }
    // An inactive child takes no part.
    Child(group, "Off", {50, 50})->SetActive(false);
    // The children are moved by this run, not when the fields are set, so it has to come before
    // their rectangles are read.
    CanvasUpdate::Run(canvas);
    const Rect gr = RectOf(group)->ScreenRect();
    for (size_t i = 0; i < kids.size(); ++i) {
        const Rect r = RectOf(kids[i])->ScreenRect();
        // The y axis points up, so the top is max.y and a child further down a column has a
        // negative offset.
        EXPECT_EQ(glm::vec2(r.min.x - gr.min.x, r.max.y - gr.max.y), c.topLefts[i]) << c.name << " child " << i;
    }
    EXPECT_EQ(glm::vec2(LayoutUtility::GetPreferredSize(group, 0), LayoutUtility::GetPreferredSize(group, 1)), c.preferred) << c.name;
}

// Row: the children start at 0, 10 + 5 = 15 and 15 + 20 + 5 = 40; the width is 60 plus two
// spacings, 70, and the height is that of the tallest, 8. Column: the second child starts at -(10
// + 4) = -14, and the group prefers 10 by 10 + 4 + 20 = 34. A group without children prefers 0 and
// adds no spacing.
INSTANTIATE_TEST_SUITE_P(Cases, LayoutGroupTest,
                         ::testing::Values(GroupCase{"row", true, 5, {{10, 8}, {20, 4}, {30, 6}}, {{0, 0}, {15, 0}, {40, 0}}, {70, 8}},
                                           GroupCase{"column", false, 4, {{10, 10}, {6, 20}}, {{0, 0}, {0, -14}}, {10, 34}},
                                           GroupCase{"empty row", true, 5, {}, {}, {0, 0}}),
                         [](const auto& info) {
                             // The test framework takes just letters, digits and underscores in
                             // these names, so "empty row" becomes "empty_row".
                             std::string n = info.param.name;
                             for (auto& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

}  // namespace
