// Right-to-left text, built-in text resources and PNG sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "engine/assets/BuiltinResources.h"
#include "engine/assets/PngSize.h"
#include "engine/core/App.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RightToLeft.h"
#include "engine/ui/Text.h"
#include "support/TempDir.h"

using namespace Engine;
using namespace Engine::UI;

namespace {

// The expected string is in display order, from left to right, and uses presentation forms. Four
// letters become three characters, because lam and alef join into one ligature.
TEST(RightToLeftTest, ShapesArabicLettersIntoDisplayOrder) {
    // seen, lam, alef, meem: initial seen, the lam-alef ligature in its final form, isolated meem,
    // written right to left, so meem comes first on the left.
    EXPECT_EQ(RightToLeft::Fix("سلام", RightToLeft::Digits::Latin), "\uFEE1\uFEFC\uFEB3");
    EXPECT_TRUE(RightToLeft::IsRightToLeft("سلام"));
}

// The letter typed first ends up on the right, but the digits of a number keep their own order:
// "12" does not become "21". The digit option works both ways, so it also turns Arabic-Indic 4 and
// 5 into Latin "45".
TEST(RightToLeftTest, DigitFormsAndTheRightToLeftTest) {
    struct Case {
        const char* in;
        RightToLeft::Digits digits;
        const char* want;
    } cases[] = {
        {"\u0628 12", RightToLeft::Digits::Latin, "12 \uFE8F"},
        {"\u0628 12", RightToLeft::Digits::ArabicIndic, "\u0661\u0662 \uFE8F"},
        {"\u0628 \u0664\u0665", RightToLeft::Digits::Latin, "45 \uFE8F"},
    };
    for (auto& c : cases) EXPECT_EQ(RightToLeft::Fix(c.in, c.digits), c.want) << c.in;
    EXPECT_FALSE(RightToLeft::IsRightToLeft("OK 12"));
    EXPECT_FALSE(RightToLeft::IsRightToLeft("50\u066A"));  // the Arabic percent sign alone
    // A letter that is already in its presentation form counts as right to left as well.
    EXPECT_TRUE(RightToLeft::IsRightToLeft("\uFE8F"));
}

TEST(RightToLeftTest, WrapsWhereTheTextGraphicWraps) {
    Runtime rt;
    auto font = std::make_shared<FixedFont>("Test");
    font->Read(nlohmann::json::parse(R"({"size": 20, "lineHeight": 20, "defaultAdvance": 10})"));
    auto* o = SceneObject::Create("Label");
    RectOf(o)->sizeDelta = {50, 100};
    auto* t = o->AddComponent<Text>();
    t->font = font.get();
    t->fontSize = 20;
    t->text = "ابجد هوز";
    // Given the text component, Fix breaks the lines itself before it reorders them. At 10 a
    // character, four letters and the space fill the width of 50 exactly, so the second word goes
    // to the next line. The result must equal that of the same text broken by hand after the
    // space.
    const std::string wrapped = RightToLeft::Fix(*t, RightToLeft::Digits::ArabicIndic);
    EXPECT_EQ(wrapped, RightToLeft::Fix("ابجد \nهوز", RightToLeft::Digits::ArabicIndic));
    EXPECT_NE(wrapped.find('\n'), std::string::npos);
}

class BuiltinResourcesTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the runtime and the folder both exist here.
    // Each file stream is a temporary that closes at the end of its statement, so the contents are
    // on disk before a test reads them.
    BuiltinResourcesTest() {
        GetApp().packagePath = dir_.str();
        std::filesystem::create_directories(dir_ / "Resources/LangConfig/en");
        std::ofstream(dir_ / "Resources/LangConfig/en/Table.json") << "[1]";
        std::ofstream(dir_ / "Outside.txt") << "no";
    }
    Runtime rt_;
    TestSupport::TempDir dir_;
};

TEST_F(BuiltinResourcesTest, FindsTextsWithoutExtensionInsideResourcesOnly) {
    EXPECT_EQ(BuiltinResources::LoadText("LangConfig/en/Table"), "[1]");
    EXPECT_FALSE(BuiltinResources::LoadText("LangConfig/en/Table.json"));  // the path comes without extension
    EXPECT_FALSE(BuiltinResources::LoadText("LangConfig/fr/Table"));
    // Outside.txt does exist next to Resources, so it is the limit to that folder that is tested
    // here and not a missing file. The next line does the same with an absolute path.
    EXPECT_FALSE(BuiltinResources::LoadText("../Outside"));
    EXPECT_FALSE(BuiltinResources::LoadText("/etc/hostname"));
}

// A 3x2 red RGB image.
const unsigned char kPng3x2[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x03,
    0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0x12, 0x16, 0xf1, 0x4d, 0x00, 0x00, 0x00, 0x10, 0x49, 0x44, 0x41,
    0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x41, 0x0c, 0x70, 0x16, 0x00, 0x41, 0xd2, 0x05, 0xfb, 0x87, 0xf0, 0xb9,
    0x48, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

TEST(PngSizeTest, ReadsTheHeaderAndRefusesBrokenImages) {
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(ReadPngSize(kPng3x2, sizeof kPng3x2, w, h, error)) << error;
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);

    // The image is constant, so the damage is done to a copy.
    unsigned char badCrc[sizeof kPng3x2];
    std::memcpy(badCrc, kPng3x2, sizeof kPng3x2);
    // The signature takes 8 bytes, the chunk's length and type 4 each and the header's data 13,
    // which puts the checksum at 8 + 4 + 4 + 13 = 29. The width and height stay intact, so the
    // refusal comes from the checksum.
    badCrc[29] ^= 0xff;  // the header's checksum
    EXPECT_FALSE(ReadPngSize(badCrc, sizeof badCrc, w, h, error));
    // 20 bytes end right after the width, before the height.
    EXPECT_FALSE(ReadPngSize(kPng3x2, 20, w, h, error));  // cut inside the header
    EXPECT_FALSE(error.empty());
    // As long as a PNG signature, but with other bytes.
    EXPECT_FALSE(ReadPngSize("GIF89a..", 8, w, h, error));
}

}  // namespace
