#include <gtest/gtest.h>

#include "engine/ui/CanvasUpdate.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/RingOutline.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDump.h"
#include "support/DumpLookup.h"
#include "ui/StyleFixture.h"
#include "ui/styled/CommonText.h"
#include "ui/styled/CustomGradient.h"

namespace StyleTest {
namespace {

using Engine::Color;
using Engine::Color32;
using Engine::UI::RingOutline;
using Engine::UI::Shadow;
using Engine::UI::Text;

const std::vector<std::string> kTextAndStyle = {"Engine.UI.RectTransform", "Engine.UI.Text", "HostFramework.CommonText"};
std::vector<std::string> With(std::vector<std::string> more) {
    auto out = kTextAndStyle;
    out.insert(out.end(), more.begin(), more.end());
    return out;
}

TEST_F(StyleFixture, CreationAppliesSizeFontColourAndAFreshOutline) {
    auto* o = Styled("Full", "Big", "abc", {{{"type", "Engine.UI.RingOutline"}}});
    auto* text = o->GetComponent<Text>();
    EXPECT_EQ(text->fontSize, 40);
    ASSERT_TRUE(text->font.get());
    EXPECT_EQ(text->font->name(), "Test");
    EXPECT_EQ(text->color, (Color{1, 1, 1, 1}));
    // The authored outline goes at the end of the frame; gradient, shadow and fitter wait for fit().
    EXPECT_EQ(Effects(o), (std::vector<std::string>{"Engine.UI.RectTransform", "Engine.UI.Text", "Engine.UI.RingOutline",
                                                    "HostFramework.CommonText", "Engine.UI.RingOutline"}));
    rt_.StepFrames(1);
    EXPECT_EQ(Effects(o), With({"Engine.UI.RingOutline"}));
    auto* ring = o->GetComponent<RingOutline>();
    EXPECT_EQ(ring->effectColor(), (Color{1, 0, 0, 1}));  // "Red": the first record of that name
    EXPECT_EQ(ring->effectDistance(), glm::vec2(3, 4));
    EXPECT_EQ(ring->ringCount(), 5);
    EXPECT_EQ(ring->firstSamples(), 4);
    EXPECT_EQ(ring->sampleIncrement(), 4);
}

TEST_F(StyleFixture, FitOrdersTheEffectsGradientShadowOutline) {
    struct Case {
        const char* style;
        nlohmann::json authored;
        std::vector<std::string> effects;
    } cases[] = {
        // Shadow and outline authored, no gradient: the gradient goes first, the others after it.
        {"Full", {{{"type", "Engine.UI.Shadow"}}, {{"type", "Engine.UI.RingOutline"}}},
         With({"HostFramework.CustomGradient", "Engine.UI.Shadow", "Engine.UI.RingOutline", "Engine.UI.ContentSizeFitter"})},
        // Shadow and outline without a gradient: the outline stands in for no shadow.
        {"ShadowOutline", nlohmann::json::array(), With({"Engine.UI.RingOutline", "Engine.UI.Shadow"})},
        // No shadow in the style: the plain shadow goes, the outline stays.
        {"OutlineOnly", {{{"type", "Engine.UI.Shadow"}}}, With({"Engine.UI.RingOutline"})},
        // Nothing in the style: gradient, shadow, outline and fitter all go.
        {"Plain", {{{"type", "HostFramework.CustomGradient"}}, {{"type", "Engine.UI.Shadow"}}, {{"type", "Engine.UI.RingOutline"}},
                   {{"type", "Engine.UI.ContentSizeFitter"}}},
         kTextAndStyle},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.style);
        auto* o = Styled(c.style, "Small", "abc", c.authored);
        o->GetComponent<HostFramework::CommonText>()->fit();  // in the frame it was made, as the lobby does
        rt_.StepFrames(1);
        EXPECT_EQ(Effects(o), c.effects);
    }
}

TEST_F(StyleFixture, FitTakesEveryColourFromTheStyle) {
    auto* o = Styled("Full", "Big");
    o->GetComponent<HostFramework::CommonText>()->fit();
    auto* g = o->GetComponent<HostFramework::CustomGradient>();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->topColor, (Color32{255, 0, 0, 255}));
    EXPECT_EQ(g->bottomColor, (Color32{128, 64, 255, 128}));  // 0.5 -> 127.5 -> 128 (ties to even), 0.25 -> 63.75 -> 64
    auto* s = o->GetComponentExact<Shadow>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->effectColor(), (Color{0, 0, 0, 1}));
    EXPECT_EQ(s->effectDistance(), glm::vec2(2, -2));
    auto* f = o->GetComponent<Engine::UI::ContentSizeFitter>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->horizontalFit, Engine::UI::ContentSizeFitter::FitMode::PreferredSize);
    auto* text = o->GetComponent<Text>();
    EXPECT_EQ(text->horizontalOverflow, Engine::UI::HorizontalWrapMode::Overflow);
    EXPECT_EQ(text->verticalOverflow, Engine::UI::VerticalWrapMode::Overflow);

    // The shadow style without gradient really shows its own shadow beside the outline.
    auto* so = Styled("ShadowOutline", "Big");
    so->GetComponent<HostFramework::CommonText>()->fit();
    ASSERT_TRUE(so->GetComponentExact<Shadow>());
    EXPECT_EQ(so->GetComponentExact<Shadow>()->effectColor(), (Color{0, 0, 0, 1}));
    EXPECT_EQ(so->GetComponent<RingOutline>()->effectColor(), (Color{1, 1, 1, 1}));

    // Min size horizontally keeps the text wrapping.
    auto* m = Styled("MinFit", "Big");
    m->GetComponent<HostFramework::CommonText>()->fit();
    EXPECT_EQ(m->GetComponent<Text>()->horizontalOverflow, Engine::UI::HorizontalWrapMode::Wrap);
}

TEST_F(StyleFixture, ThreeOutlinedCharactersMakeSixtyOneQuadsEach) {
    auto* o = Styled("OutlineOnly", "Small", "VIP");
    rt_.StepFrames(1);
    Engine::UI::CanvasUpdate::Run(o);
    auto* text = o->GetComponent<Text>();
    EXPECT_EQ(text->mesh().currentIndexCount() / 6, 3 * 61);
}

TEST_F(StyleFixture, ColourAdjustment) {
    // Half is (0.5, 0.25, 1, 0.5): L = 0.2125 * 0.5 + 0.7154 * 0.25 + 0.0721 = 0.35855.
    const float L = 0.2125f * 0.5f + 0.7154f * 0.25f + 0.0721f;
    struct Case {
        bool on;
        float brightness, saturation, contrast;
        Color expected;
    } cases[] = {
        {true, 1, 1, 1, {0.5f, 0.25f, 1, 0.5f}},              // neutral
        {false, 3, 0, 0, {0.5f, 0.25f, 1, 0.5f}},             // off: unchanged whatever the values
        {true, 1, 0, 1, {L, L, L, 0.5f}},                     // grey
        {true, 1, 2, 1, {0.5f, 0.25f, 1, 0.5f}},              // saturation above 1 acts as 1
        {true, 1, 1, -1, {0, 0, 0, 0.5f}},                    // contrast below 0: black, alpha kept
        {true, 2, 1, 1, {1, 0.5f, 2, 0.5f}},                  // brightness is not clamped
        {true, 1, 0.5f, 0.5f, {(L + (0.5f - L) * 0.5f) * 0.5f, (L + (0.25f - L) * 0.5f) * 0.5f, (L + (1 - L) * 0.5f) * 0.5f, 0.5f}},
    };
    auto* o = Styled("Plain", "Small");
    auto* ct = o->GetComponent<HostFramework::CommonText>();
    auto* text = o->GetComponent<Text>();
    for (auto& c : cases) {
        ct->AdjustTextColor(c.on, c.brightness, c.saturation, c.contrast);
        SCOPED_TRACE(testing::Message() << c.on << " " << c.brightness << " " << c.saturation << " " << c.contrast);
        EXPECT_NEAR(text->color.r, c.expected.r, 1e-5);
        EXPECT_NEAR(text->color.g, c.expected.g, 1e-5);
        EXPECT_NEAR(text->color.b, c.expected.b, 1e-5);
        EXPECT_FLOAT_EQ(text->color.a, c.expected.a);
    }
}

TEST_F(StyleFixture, MissingRecordsAreNamedAndTheRestGoesOn) {
    auto* o = Styled("Plain", "Small");
    auto* ct = o->GetComponent<HostFramework::CommonText>();
    auto* text = o->GetComponent<Text>();
    {
        Engine::LogCapture log;
        ct->nameType = "Nope";
        ct->fontSizeNameType = "Big";
        ct->fit();
        EXPECT_EQ(log.Count("Nope not fit"), 1u);
        EXPECT_EQ(text->fontSize, 40);  // set before the record was looked up
        log.Clear();
        ct->fitBaseText();
        ct->fitTextOutLine();
        EXPECT_EQ(log.Entries().size(), 0u);  // silent
    }
    {
        // A colour name ColorData lacks: named once, the text keeps its colour, the shadow still comes.
        Engine::LogCapture log;
        const Color before = text->color;
        ct->nameType = "BadColour";
        ct->fit();
        EXPECT_EQ(log.Count("Nope not fit"), 1u);
        EXPECT_EQ(text->color, before);
        EXPECT_TRUE(o->GetComponentExact<Shadow>());
    }
    {
        // A size name FontSizeData lacks changes nothing and says nothing.
        Engine::LogCapture log;
        ct->nameType = "Plain";
        ct->fontSizeNameType = "Huge";
        ct->fit();
        EXPECT_EQ(text->fontSize, 40);
        EXPECT_EQ(log.Entries().size(), 0u);
    }
}

TEST_F(StyleFixture, AMissingTableIsOneErrorAtCreationAndTheFitsThenChangeAndSayNothing) {
    struct Case {
        const char* table;
        bool keepsTextTable;  // creation ends at the getter that failed
    } cases[] = {{"TextData", false}, {"ColorData", true}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.table);
        Hide(c.table);
        Engine::LogCapture log;
        auto* o = Styled("Full", "Big", "abc", {{{"type", "Engine.UI.Shadow"}}});
        auto* ct = o->GetComponent<HostFramework::CommonText>();
        auto* text = o->GetComponent<Text>();
        EXPECT_EQ(log.Count(std::string("style table ") + c.table + " missing"), 1u);
        EXPECT_EQ(ct->getTypesList().has_value(), c.keepsTextTable);
        EXPECT_FALSE(ct->getFontSizeList()) << "not taken once creation ended";

        // Brought back, the table is there for new components; this one keeps none.
        Restore(c.table);
        log.Clear();
        ct->fit();
        ct->fitBaseText();
        ct->fitTextOutLine();
        ct->AdjustTextColor(true, 2, 0, 1);
        EXPECT_EQ(log.Entries().size(), 0u);
        EXPECT_EQ(text->fontSize, 14);
        EXPECT_EQ(Effects(o), (std::vector<std::string>{"Engine.UI.RectTransform", "Engine.UI.Text", "Engine.UI.Shadow",
                                                        "HostFramework.CommonText"}));
        EXPECT_EQ(Styled("Full", "Big")->GetComponent<Text>()->fontSize, 40);
        // The next case starts with nothing loaded.
        ConfigDataUtil::ClearUICfg();
        rm_->Clear();
    }

    // Without a text graphic nothing happens.
    auto* bare = Engine::Types::Instantiate(nlohmann::json::parse(
        R"({"name": "Bare", "components": [{"type": "HostFramework.CommonText", "fields": {"nameType": "Full", "fontSizeNameType": "Big"}}]})"));
    auto* ct = bare->GetComponent<HostFramework::CommonText>();
    ct->fit();
    ct->fitTextOutLine();
    EXPECT_EQ(Effects(bare), (std::vector<std::string>{"HostFramework.CommonText"}));
}

TEST_F(StyleFixture, FitTextOutLineGoesByTheStyleNameAloneAndLeavesTheSize) {
    struct Case {
        const char* sizeName;
    } cases[] = {{"Big"}, {""}, {"Huge"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.sizeName);
        auto* o = Styled("OutlineOnly", c.sizeName);
        auto* text = o->GetComponent<Text>();
        text->fontSize = 14;
        rt_.StepFrames(1);
        o->GetComponent<HostFramework::CommonText>()->fitTextOutLine();
        EXPECT_EQ(text->fontSize, 14);
        rt_.StepFrames(1);
        EXPECT_EQ(Effects(o), With({"Engine.UI.RingOutline"}));
        auto* ring = o->GetComponent<RingOutline>();
        ASSERT_TRUE(ring);
        EXPECT_EQ(ring->effectColor(), (Color{0, 0, 0, 1}));
        EXPECT_EQ(ring->effectDistance(), glm::vec2(1, 1));
    }
}

// The dumped object "Styled": its component types in order and its text's state.
struct DumpedText {
    std::vector<std::string> types;
    nlohmann::ordered_json text;
};
DumpedText DumpStyled() {
    const auto object = TestSupport::DumpObject(Engine::UI::UiDump::Take(), "Styled");
    DumpedText out;
    for (const auto& c : object["components"]) out.types.push_back(c["type"]);
    out.text = TestSupport::DumpComponent(object, "Engine.UI.Text");
    return out;
}

TEST_F(StyleFixture, WhileASceneIsEditedTheTextIsStyledWhenANameChanges) {
    rt_.app().isPlaying = false;
    auto* o = Styled("Full", "Big", "abc", {{{"type", "Engine.UI.RingOutline"}}});
    auto* ct = o->GetComponent<HostFramework::CommonText>();
    const std::vector<std::string> authored = {"Engine.UI.Text", "Engine.UI.RingOutline", "HostFramework.CommonText"};
    const std::vector<std::string> full = {"Engine.UI.Text", "HostFramework.CommonText", "HostFramework.CustomGradient",
                                           "Engine.UI.Shadow", "Engine.UI.RingOutline", "Engine.UI.ContentSizeFitter"};
    auto d = DumpStyled();
    EXPECT_EQ(d.types, authored) << "nothing applied at creation";
    EXPECT_EQ(d.text["fontSize"], 14);

    // The first frame's refresh applies the whole style.
    rt_.StepFrames(1);
    d = DumpStyled();
    EXPECT_EQ(d.types, full);
    EXPECT_EQ(d.text["fontSize"], 40);
    EXPECT_EQ(d.text["font"], "Test");
    EXPECT_EQ(d.text["color"], nlohmann::ordered_json::parse("[1.0, 1.0, 1.0, 1.0]"));

    // Unchanged names: no refit, whatever the text shows meanwhile.
    o->GetComponent<Text>()->fontSize = 12;
    rt_.StepFrames(1);
    EXPECT_EQ(DumpStyled().text["fontSize"], 12);

    // An edited table shows once a name changes: its map is built anew, so the new first "Big" wins.
    auto* sizes = ConfigDataUtil::GetFontSizeData();
    auto big = std::make_shared<HostFramework::FontSizeType>();
    big->name = "Big";
    big->fontSize = 50;
    sizes->types.insert(sizes->types.begin(), big);
    ct->nameType = "Plain";
    rt_.StepFrames(1);
    d = DumpStyled();
    EXPECT_EQ(d.types, (std::vector<std::string>{"Engine.UI.Text", "HostFramework.CommonText"}));
    EXPECT_EQ(d.text["fontSize"], 50);

    // An empty name is no refresh, and is not remembered: going back to the last names is no change.
    ct->fontSizeNameType = "";
    ct->nameType = "Full";
    rt_.StepFrames(1);
    ct->fontSizeNameType = "Big";
    ct->nameType = "Plain";
    o->GetComponent<Text>()->fontSize = 12;
    rt_.StepFrames(1);
    EXPECT_EQ(DumpStyled().types, (std::vector<std::string>{"Engine.UI.Text", "HostFramework.CommonText"}));
    EXPECT_EQ(DumpStyled().text["fontSize"], 12);

    // While the game runs a name change waits for a fit.
    rt_.app().isPlaying = true;
    ct->nameType = "Full";
    rt_.StepFrames(1);
    EXPECT_EQ(DumpStyled().types, (std::vector<std::string>{"Engine.UI.Text", "HostFramework.CommonText"}));
    EXPECT_EQ(DumpStyled().text["fontSize"], 12);
}

}  // namespace
}  // namespace StyleTest
