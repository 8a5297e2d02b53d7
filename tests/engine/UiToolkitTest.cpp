// The toolkit's text mesh, mesh effects, layout and canvas update, with a fixed-advance font so
// every number is exact.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasUpdate.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RingOutline.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDump.h"
#include "engine/util/VectorColorJson.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

// Every character 10 wide, "i" 4; lines 20 high at size 20.
std::shared_ptr<FixedFont> TestFont() {
    auto f = std::make_shared<FixedFont>("Test");
    // The key "é" takes two bytes in UTF-8, which lets the tests tell a character from a byte.
    f->Read(nlohmann::json::parse(R"({"size": 20, "lineHeight": 20, "defaultAdvance": 10, "advances": {"i": 4, "é": 12}})"));
    return f;
}

class ToolkitTest : public ::testing::Test {
protected:
    // A text object of the given size, pivot at its centre, with the test font at its own size.
    Text* MakeText(const std::string& s, glm::vec2 size = {200, 100}) {
        // The label has no parent. Tests that need a canvas attach it themselves, and the others
        // call Rebuild directly without stepping a frame.
        auto* o = SceneObject::Create("Label");
        RectOf(o)->sizeDelta = size;
        auto* t = o->AddComponent<Text>();
        // The text is given a plain pointer; font_ keeps the font alive for the whole test.
        t->font = font_.get();
        t->fontSize = 20;
        t->text = s;
        return t;
    }
    // A quad has four vertices, starting at the top left corner and going on to the top right and
    // then the bottom right. The first of each four therefore gives its left edge.
    static std::vector<float> QuadLefts(const Graphic& g) {
        std::vector<float> xs;
        for (int q = 0; q * 4 < g.mesh().currentVertCount(); ++q) xs.push_back(g.mesh().vertices()[size_t(q * 4)].position.x);
        return xs;
    }

    Runtime rt_;
    std::shared_ptr<FixedFont> font_ = TestFont();
};

// Five characters make five quads, each with 4 vertices and 6 indices for its two triangles. The
// line break keeps a quad of its own, so the quad number is the same as the character's position
// in the text.
TEST_F(ToolkitTest, TextHasOneQuadPerCharacterIncludingLineBreaks) {
    Text* t = MakeText("ab\ncé");
    t->alignment = TextAnchor::UpperLeft;
    t->Rebuild();
    EXPECT_EQ(t->mesh().currentVertCount(), 5 * 4);
    EXPECT_EQ(t->mesh().currentIndexCount(), 5 * 6);
    // Rect x -100..100, y -50..50. Line 1 at the top, the '\n' a quad of no width at its end.
    EXPECT_EQ(QuadLefts(*t), (std::vector<float>{-100, -90, -80, -100, -90}));
    const auto& v = t->mesh().vertices();
    EXPECT_FLOAT_EQ(v[0].position.y, 50.f);
    EXPECT_FLOAT_EQ(v[2].position.y, 30.f);
    EXPECT_FLOAT_EQ(v[9].position.x, -80.f);  // '\n' corner 1: no width
    EXPECT_FLOAT_EQ(v[12].position.y, 30.f);  // second line
    // The fifth quad begins at vertex 16. A width of 12 means that the two bytes of "é" were
    // looked up together; read byte by byte there would be six quads.
    EXPECT_FLOAT_EQ(v[4 * 4 + 1].position.x - v[4 * 4].position.x, 12.f);  // "é" decoded as one character
}

// The rectangle runs from -100 to 100 and from -50 to 50. The first line is 30 wide, so it starts
// at -15 when centred and at 100 - 30 = 70 on the right. Both lines are 40 high, so their top is
// at 20 in the middle and at -50 + 40 = -10 at the bottom.
TEST_F(ToolkitTest, AlignmentPlacesLinesInTheRect) {
    struct Case {
        TextAnchor anchor;
        float left, top;
    } cases[] = {
        {TextAnchor::UpperLeft, -100, 50},   {TextAnchor::UpperCenter, -15, 50},  {TextAnchor::UpperRight, 70, 50},
        {TextAnchor::MiddleLeft, -100, 20},  {TextAnchor::MiddleCenter, -15, 20}, {TextAnchor::LowerRight, 70, -10},
    };
    for (auto& c : cases) {
        Text* t = MakeText("abc\nab");  // 30 and 20 wide, two lines of 20
        t->alignment = c.anchor;
        t->Rebuild();
        SCOPED_TRACE(int(c.anchor));
        EXPECT_FLOAT_EQ(t->mesh().vertices()[0].position.x, c.left);
        EXPECT_FLOAT_EQ(t->mesh().vertices()[0].position.y, c.top);
    }
}

TEST_F(ToolkitTest, WrappingTruncationAndPreferredSizes) {
    Text* t = MakeText("aaaa aaaa", {60, 20});  // 90 wide unwrapped
    EXPECT_FLOAT_EQ(t->preferredWidth(), 90.f);
    // The preferred height follows from the width of the rectangle and ignores its height, so it
    // is 40 although the rectangle is 20 high.
    EXPECT_FLOAT_EQ(t->preferredHeight(), 40.f);  // wraps after the space at width 60
    t->Rebuild();
    // The first line is four letters and the space after them, which has a quad too.
    EXPECT_EQ(t->mesh().currentVertCount(), 5 * 4);  // the second line is cut by the height
    t->verticalOverflow = VerticalWrapMode::Overflow;
    // Assigning the field is enough to make the text dirty. The mesh changes only with the next
    // Rebuild, which also clears the mark.
    EXPECT_TRUE(t->IsDirty());
    t->Rebuild();
    EXPECT_EQ(t->mesh().currentVertCount(), 9 * 4);
    EXPECT_FALSE(t->IsDirty());
    t->horizontalOverflow = HorizontalWrapMode::Overflow;
    // Without wrapping there is a single line again.
    EXPECT_FLOAT_EQ(t->preferredHeight(), 20.f);

    t->fontSize = 40;  // metrics scale with the size
    // The font's own size is 20, so at 40 each advance doubles: nine characters of 20.
    EXPECT_FLOAT_EQ(t->preferredWidth(), 180.f);
    t->lineSpacing = 2.f;
    t->text = "a\na";
    // The spacing counts for the step to the second line and not for the first: 40 for the first
    // line, then 40 * 2 = 80.
    EXPECT_FLOAT_EQ(t->preferredHeight(), 40.f + 80.f);
}

TEST_F(ToolkitTest, ShadowCopiesTheMeshUnderneath) {
    Text* t = MakeText("ab");
    t->color = Color{1, 1, 1, 0.5f};
    auto* s = t->gameObject()->AddComponent<Shadow>();
    s->setEffectColor(Color{1, 0, 0, 1});
    s->setEffectDistance({3, -2});
    t->Rebuild();
    // Two characters, each drawn twice, with 6 indices for each quad.
    ASSERT_EQ(t->mesh().currentIndexCount(), 2 * 2 * 6);
    std::vector<UIVertex> stream;
    // The stream is a flat list of triangles with six vertices to a quad. The two shadow quads
    // fill entries 0 to 11, so the text itself starts at 12.
    t->mesh().GetUIVertexStream(stream);
    // The copy first (under), moved and coloured; its alpha follows the graphic's.
    EXPECT_FLOAT_EQ(stream[0].position.x, stream[12].position.x + 3.f);
    EXPECT_FLOAT_EQ(stream[0].position.y, stream[12].position.y - 2.f);
    // The alpha is the product of both: 1 * 0.5 = 0.5, which becomes 127.5 and rounds to 128.
    EXPECT_EQ(stream[0].color, (Color32{255, 0, 0, 128}));
    EXPECT_EQ(stream[12].color, (Color32{255, 255, 255, 128}));
    // Switching the effect off has to make the text dirty, or the old mesh would keep its shadow.
    s->setEnabled(false);
    EXPECT_TRUE(t->IsDirty());
    t->Rebuild();
    EXPECT_EQ(t->mesh().currentIndexCount(), 2 * 6);
}

// The copies are stored ring by ring from the inside out, and ring k has 4 + 4 * (k - 1) samples.
// Ring 1 thus fills copies 0 to 3, ring 2 starts at copy 4 and ring 5 at 4 + 8 + 12 + 16 = 40. The
// radii grow evenly to the full distance of (10, 5) at ring 5, so ring 1 has (2, 1) and ring 2 has
// (4, 2).
TEST_F(ToolkitTest, RingOutlinePutsCopiesOnRings) {
    Text* t = MakeText("a");
    auto* o = t->gameObject()->AddComponent<RingOutline>();
    o->setEffectDistance({10, 5});
    o->setRingCount(5);
    o->setFirstSamples(4);
    o->setSampleIncrement(4);
    EXPECT_EQ(o->copyCount(), 4 + 8 + 12 + 16 + 20);
    t->Rebuild();
    std::vector<UIVertex> stream;
    t->mesh().GetUIVertexStream(stream);
    ASSERT_EQ(stream.size(), size_t(61 * 6));
    const glm::vec3 base = stream[60 * 6].position;  // the glyph itself comes last, on top
    // A copy is the glyph moved as a whole, so comparing its first vertex with the glyph's gives
    // the offset.
    auto offset = [&](int copy) { return stream[size_t(copy * 6)].position - base; };
    // The sine and the cosine of 45 degrees.
    const float h = float(std::sqrt(0.5));
    // An odd ring is turned by half a step. In ring 5 a step is 360 / 20 = 18 degrees, so its
    // first copy is at 9 degrees, which is pi / 20.
    struct Case {
        int copy;
        float dx, dy;
    } cases[] = {
        {0, 2 * h, 1 * h},    // ring 1 (odd): radii (2, 1), half a step (45 degrees) in
        {1, -2 * h, 1 * h},   // ring 1, next of 4 samples: 135 degrees
        {4, 4, 0},            // ring 2 (even) starts at angle 0 with radii (4, 2)
        {6, 0, 2},            // ring 2, 8 samples: the third at 90 degrees
        {40, 10 * float(std::cos(M_PI / 20)), 5 * float(std::sin(M_PI / 20))},  // ring 5 (odd), 20 samples
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.copy);
        EXPECT_NEAR(offset(c.copy).x, c.dx, 1e-4);
        EXPECT_NEAR(offset(c.copy).y, c.dy, 1e-4);
    }

    // Values below the minimum are raised to it.
    o->setRingCount(0);
    o->setFirstSamples(1);
    o->setSampleIncrement(-3);
    EXPECT_EQ(o->ringCount(), 1);
    EXPECT_EQ(o->firstSamples(), 2);
    EXPECT_EQ(o->sampleIncrement(), 1);
}

// Each effect works on the mesh that the one before it left. One ring of 2 samples and the glyph
// make 3 quads, and the shadow copies these to make 6. Once the outline is gone, the glyph and its
// shadow remain.
TEST_F(ToolkitTest, EffectsRunInComponentOrder) {
    Text* t = MakeText("a");
    auto* o = t->gameObject()->AddComponent<RingOutline>();
    o->setRingCount(1);
    o->setFirstSamples(2);
    t->gameObject()->AddComponent<Shadow>();
    t->Rebuild();
    // The outline triples the quad, then the shadow doubles all of it.
    EXPECT_EQ(t->mesh().currentIndexCount() / 6, 6);
    // DestroyImmediate takes the effect away at once, so the text must already be dirty in the
    // next line; Destroy would wait until the end of the frame.
    DestroyImmediate(o);
    EXPECT_TRUE(t->IsDirty());
    t->Rebuild();
    EXPECT_EQ(t->mesh().currentIndexCount() / 6, 2);
}

// The order matters: the fitter first sets the rectangle to 30x20, and the mesh is then placed in
// it. Its left edge at -15 is half of the fitted width, where the original width of 200 would have
// put the edge of the rectangle at -100.
TEST_F(ToolkitTest, CanvasUpdateLaysOutThenRebuildsDirtyGraphics) {
    auto* canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    RectOf(canvas);
    Text* t = MakeText("abc");
    t->gameObject()->SetParent(canvas);
    auto* fitter = t->gameObject()->AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    t->horizontalOverflow = HorizontalWrapMode::Overflow;
    t->verticalOverflow = VerticalWrapMode::Overflow;
    rt_.StepFrames(1);  // the root canvas updates after LateUpdate
    EXPECT_EQ(RectOf(t->gameObject())->sizeDelta, glm::vec2(30, 20));
    EXPECT_FALSE(t->IsDirty());
    EXPECT_EQ(t->mesh().currentVertCount(), 12);
    EXPECT_FLOAT_EQ(t->mesh().vertices()[0].position.x, -15.f);  // laid out in the fitted rect

    // A layout element overrides the text's preferred size; min mode takes its minimum.
    auto* le = t->gameObject()->AddComponent<LayoutElement>();
    // The four characters would ask for 40, but the element's 70 goes first.
    le->preferredWidth = 70;
    le->minHeight = 5;
    fitter->verticalFit = ContentSizeFitter::FitMode::MinSize;
    t->text = "abcd";
    // The update can be run directly on a canvas, without a frame.
    CanvasUpdate::Run(canvas);
    EXPECT_EQ(RectOf(t->gameObject())->sizeDelta, glm::vec2(70, 5));
    // Vertical overflow is allowed, so the letters keep their quads although the rectangle is now
    // just 5 high.
    EXPECT_EQ(t->mesh().currentVertCount(), 16);
    // The element sets a minimum height and no preferred one, so the preferred height still comes
    // from the text's single line.
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredSize(t->gameObject(), 1), 20.f);
}

// A lookup by kind also accepts derived types, while the exact one passes over them. Code that
// wants a plain Shadow on an object that may have a RingOutline needs the exact form.
TEST_F(ToolkitTest, ComponentsByKindAndByExactKind) {
    auto* o = SceneObject::Create("Effects");
    auto* ring = o->AddComponent<RingOutline>();
    EXPECT_EQ(o->GetComponent<Shadow>(), ring);  // a ring outline is a kind of shadow
    EXPECT_EQ(o->GetComponentExact<Shadow>(), nullptr);
    auto* shadow = o->AddComponent<Shadow>();
    EXPECT_EQ(o->GetComponentExact<Shadow>(), shadow);
    Destroy(shadow);  // at the end of the frame
    // Destroy only marks the component, so it can still be found until the frame has run.
    EXPECT_EQ(o->GetComponentExact<Shadow>(), shadow);
    rt_.StepFrames(1);
    EXPECT_EQ(o->GetComponentExact<Shadow>(), nullptr);
    DestroyImmediate(ring);
    EXPECT_EQ(o->GetComponent<Shadow>(), nullptr);
}

TEST_F(ToolkitTest, TemplatesDescribeTheToolkitsComponents) {
    // Enum fields are given as numbers: alignment 8 is LowerRight, horizontal overflow 1 is
    // Overflow and fit 2 is PreferredSize. A colour may be an object or an array, and in both
    // forms a missing alpha means 1.
    SceneObject* o = Types::Instantiate(nlohmann::json::parse(R"({"name": "T", "components": [
        {"type": "Engine.UI.RectTransform", "fields": {"sizeDelta": [50, 30]}},
        {"type": "Engine.UI.Text", "fields": {"text": "hi", "alignment": 8, "horizontalOverflow": 1, "color": {"r": 0.5, "g": 0.25, "b": 0}}},
        {"type": "Engine.UI.Shadow", "fields": {"effectColor": [0, 0, 1], "effectDistance": [2, 2]}},
        {"type": "Engine.UI.RingOutline", "fields": {"ringCount": 2, "firstSamples": 3, "sampleIncrement": 1}},
        {"type": "Engine.UI.ContentSizeFitter", "fields": {"horizontalFit": 2}},
        {"type": "Engine.UI.LayoutElement", "fields": {"preferredHeight": 44}}]})"));
    auto* t = o->GetComponent<Text>();
    EXPECT_EQ(t->alignment, TextAnchor::LowerRight);
    EXPECT_EQ(t->horizontalOverflow, HorizontalWrapMode::Overflow);
    EXPECT_EQ(t->color, (Color{0.5f, 0.25f, 0.f, 1.f}));
    // Asked for by its exact kind, because the ring outline on the same object is a Shadow as
    // well.
    EXPECT_EQ(o->GetComponentExact<Shadow>()->effectColor(), (Color{0, 0, 1, 1}));
    // The first ring has 3 samples and the second one more.
    EXPECT_EQ(o->GetComponent<RingOutline>()->copyCount(), 3 + 4);
    EXPECT_EQ(o->GetComponent<ContentSizeFitter>()->horizontalFit, ContentSizeFitter::FitMode::PreferredSize);
    EXPECT_FLOAT_EQ(o->GetComponent<LayoutElement>()->preferredHeight, 44.f);

    // Values of the wrong shape or range throw instead of being cut to fit: a vector needs two
    // numbers, and 300 is above the 255 that a colour channel can hold. Left out, the alpha of an
    // eight-bit colour is 255.
    EXPECT_THROW(ReadVec2(nlohmann::json::parse("[1]")), std::invalid_argument);
    EXPECT_EQ(ReadColor32(nlohmann::json::parse("[10, 20, 30]")), (Color32{10, 20, 30, 255}));
    EXPECT_THROW(ReadColor32(nlohmann::json::parse("[10, 20, 300]")), std::invalid_argument);
}

// 0.5 * 255 = 127.5 lies halfway between two numbers and goes to the even one, 128. Input outside
// 0..1 is clamped first, so -1 gives 0 and 2 gives 255.
TEST_F(ToolkitTest, EightBitColoursRoundHalfToEven) {
    struct Case {
        float in;
        uint8_t out;
    } cases[] = {{0.5f, 128}, {-1.f, 0}, {2.f, 255}, {1.f, 255}, {0.f, 0}, {0.2f, 51}};
    for (auto& c : cases) EXPECT_EQ(ToColor32(Color{c.in, c.in, c.in, c.in}).r, c.out) << c.in;
}

TEST_F(ToolkitTest, TrueTypeFontsMeasureWithFreeType) {
    // The test reads a font installed on the system, so without it the check on the stream fails
    // before anything is measured.
    const std::filesystem::path file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";  // fonts-dejavu-core
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << "scripts/setup installs fonts-dejavu-core";
    // The file is opened as binary and read whole, because MakeFont takes the contents and uses
    // the path to name the font.
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::string error;
    auto font = MakeFont("Fonts/DejaVuSans.ttf", "DejaVuSans", bytes, error);
    ASSERT_TRUE(font) << error;
    EXPECT_TRUE(font->assetType().Is(Font::StaticAssetType()));
    float i = 0, w = 0, none = -1;
    ASSERT_TRUE(font->GetCharacterAdvance(U'i', i));
    ASSERT_TRUE(font->GetCharacterAdvance(U'W', w));
    EXPECT_GT(i, 0.f);
    // In a proportional font a W is far wider than an i, so equal advances would show that the
    // glyphs are not really measured.
    EXPECT_GT(w, 2 * i);
    // The font has no glyph for this code point, and that is reported by the result and not by an
    // advance of 0.
    EXPECT_FALSE(font->GetCharacterAdvance(char32_t(0x10FFF0), none));
    EXPECT_GT(font->lineHeight(), float(font->size()));

    // Contents that can't be read give no font and an error that names the file. In the .font
    // format an advance belongs to one character, so the key "ab" is refused too.
    EXPECT_FALSE(MakeFont("Fonts/Broken.ttf", "Broken", "not a font", error));
    EXPECT_NE(error.find("Broken.ttf"), std::string::npos);
    EXPECT_FALSE(MakeFont("Fonts/Broken.font", "Broken", R"({"advances": {"ab": 3}})", error));
}

TEST_F(ToolkitTest, DumpListsObjectsAndComponentsInOrder) {
    auto* canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    RectOf(canvas);
    Text* t = MakeText("abc");
    t->gameObject()->SetParent(canvas);
    t->gameObject()->AddComponent<RingOutline>();
    // No frame has been stepped, yet the dump holds finished meshes, as the quad count below
    // shows.
    auto dump = UiDump::Take();
    EXPECT_EQ(dump["format"], "gameshell-ui");
    // The parent comes before its child, so the label is the second entry.
    ASSERT_EQ(dump["objects"].size(), 2u);
    const auto& label = dump["objects"][1];
    EXPECT_EQ(label["path"], "Canvas/Label");
    // Written as x, y, width and height. The label is centred at (640, 360), so its corner is at
    // 640 - 100 = 540 and 360 - 50 = 310.
    EXPECT_EQ(label["rect"], nlohmann::ordered_json::parse("[540.0, 310.0, 200.0, 100.0]"));
    // The rectangle has its own entry above and is not counted among the components.
    ASSERT_EQ(label["components"].size(), 2u);
    EXPECT_EQ(label["components"][0]["type"], "Engine.UI.Text");
    EXPECT_EQ(label["components"][0]["text"], "abc");
    EXPECT_EQ(label["components"][0]["font"], "Test");
    EXPECT_EQ(label["components"][0]["quads"], 3 * 5);  // one ring of 4 copies + the glyph (the update ran first)
    EXPECT_EQ(label["components"][1]["type"], "Engine.UI.RingOutline");
    EXPECT_EQ(label["components"][1]["ringCount"], 1);
}

}  // namespace
