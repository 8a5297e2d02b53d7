// The gradient and letter-spacing effects on real text meshes (a fixed-advance font: every
// character 10 wide at size 20).
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Text.h"
#include "ui/styled/CustomGradient.h"
#include "ui/styled/TextSpacingPro.h"

namespace {

using namespace Engine::UI;
using Engine::Color;
using Engine::Color32;
using HostFramework::CustomGradient;
using HostFramework::TextSpacingPro;

class TextEffectsTest : public ::testing::Test {
protected:
    Text* MakeText(const std::string& s, TextAnchor anchor) {
        auto* o = Engine::SceneObject::Create("Label");
        RectOf(o)->sizeDelta = {400, 100};
        auto* t = o->AddComponent<Text>();
        t->font = font_.get();
        t->fontSize = 20;
        t->alignment = anchor;
        t->text = s;
        return t;
    }
    // x of corner 0 of every quad.
    static std::vector<float> Lefts(const Text& t) {
        std::vector<float> xs;
        for (int q = 0; q * 4 < t.mesh().currentVertCount(); ++q) xs.push_back(t.mesh().vertices()[size_t(q * 4)].position.x);
        return xs;
    }
    static UIVertex At(float y) {
        UIVertex v;
        v.position.y = y;
        return v;
    }

    Engine::Runtime rt_;
    std::shared_ptr<FixedFont> font_ = [] {
        auto f = std::make_shared<FixedFont>("Ten");
        f->Set(20, 20, {}, 10.f);
        return f;
    }();
};

TEST_F(TextEffectsTest, GradientColoursByHeight) {
    CustomGradient g;  // bottom (0, 0, 0, 255), top (255, 255, 255, 255)
    std::vector<UIVertex> v = {At(0), At(5), At(10)};
    g.ApplyGradient(v, 0, 3);
    EXPECT_EQ(v[0].color, (Color32{0, 0, 0, 255}));
    EXPECT_EQ(v[1].color, (Color32{127, 127, 127, 255}));  // 127.5 truncated
    EXPECT_EQ(v[2].color, (Color32{255, 255, 255, 255}));

    // All at one height: the top colour, not a division by zero.
    g.topColor = {10, 20, 30, 40};
    std::vector<UIVertex> flat = {At(3), At(3)};
    g.ApplyGradient(flat, 0, 2);
    EXPECT_EQ(flat[0].color, (Color32{10, 20, 30, 40}));
    EXPECT_EQ(flat[1].color, (Color32{10, 20, 30, 40}));

    // Only the range is measured and coloured.
    std::vector<UIVertex> part = {At(0), At(10), At(-50)};
    g.topColor = {255, 255, 255, 255};
    g.ApplyGradient(part, 0, 2);
    EXPECT_EQ(part[2].color, (Color32{}));  // untouched
    EXPECT_EQ(part[1].color, (Color32{255, 255, 255, 255}));
}

TEST_F(TextEffectsTest, GradientReplacesTheColoursOfTheWholeMesh) {
    Text* t = MakeText("ab", TextAnchor::UpperLeft);
    t->color = Color{1, 0, 0, 1};
    auto* g = t->gameObject()->AddComponent<CustomGradient>();
    g->topColor = {0, 0, 255, 255};
    g->bottomColor = {0, 255, 0, 255};
    t->Rebuild();
    ASSERT_EQ(t->mesh().currentIndexCount(), 12);
    std::vector<UIVertex> stream;
    t->mesh().GetUIVertexStream(stream);
    EXPECT_EQ(stream[0].color, (Color32{0, 0, 255, 255}));  // corner 0: top
    EXPECT_EQ(stream[2].color, (Color32{0, 255, 0, 255}));  // corner 2: bottom

    // The whole-mesh form works only while the effect is active.
    std::vector<UIVertex> mesh = {At(0), At(1)};
    g->setEnabled(false);
    g->ModifyMeshColors(mesh);
    EXPECT_EQ(mesh[1].color, (Color32{}));
    g->setEnabled(true);
    g->ModifyMeshColors(mesh);
    EXPECT_EQ(mesh[1].color, (Color32{0, 0, 255, 255}));
}

TEST_F(TextEffectsTest, LetterSpacingOffsetsPerAlignment) {
    struct Case {
        const char* text;
        TextAnchor anchor;
        std::vector<float> offsets;  // per quad, '\n' quads included
        float preferredWidth;        // widest line's advances plus the spread of its offsets
    } cases[] = {
        {"ab\ncd", TextAnchor::UpperLeft, {0, 2, 4, 0, 2}, 22},
        {"abc", TextAnchor::MiddleRight, {-4, -2, 0}, 34},
        {"abcd", TextAnchor::LowerCenter, {-3, -1, 1, 3}, 46},
        {"abc", TextAnchor::UpperCenter, {-2, 0, 2}, 34},
        {"a\nbcd", TextAnchor::LowerRight, {0, 2, -4, -2, 0}, 34},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        Text* t = MakeText(c.text, c.anchor);
        t->Rebuild();
        const auto before = Lefts(*t);
        auto* le = t->gameObject()->AddComponent<LayoutElement>();
        auto* sp = t->gameObject()->AddComponent<TextSpacingPro>();
        sp->Spacing = 2;
        t->Rebuild();
        const auto after = Lefts(*t);
        ASSERT_EQ(after.size(), c.offsets.size());
        for (size_t q = 0; q < after.size(); ++q) EXPECT_FLOAT_EQ(after[q] - before[q], c.offsets[q]) << "quad " << q;
        EXPECT_FLOAT_EQ(le->preferredWidth, c.preferredWidth);
        // Every corner of a quad moves alike.
        const auto& v = t->mesh().vertices();
        EXPECT_FLOAT_EQ(v[2].position.x - v[3].position.x, 10.f);
    }
}

TEST_F(TextEffectsTest, LetterSpacingWithoutLayoutElementOrText) {
    Text* t = MakeText("abc", TextAnchor::UpperLeft);
    t->gameObject()->AddComponent<TextSpacingPro>()->Spacing = 5;
    t->Rebuild();
    EXPECT_EQ(Lefts(*t), (std::vector<float>{-200, -185, -170}));  // moved, and no preferred width to set

    // On an object with another graphic the effect has no text to read.
    auto* o = Engine::SceneObject::Create("Picture");
    RectOf(o);
    auto* image = o->AddComponent<Image>();
    o->AddComponent<TextSpacingPro>();
    Engine::LogCapture log;
    image->Rebuild();
    EXPECT_EQ(log.Count("Missing Text component"), 1u);
    EXPECT_EQ(image->mesh().currentVertCount(), 4);
}

}  // namespace
