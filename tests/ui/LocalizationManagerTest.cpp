// The text tables of the host: language choice, built-in and hot-update copies, fallback, Arabic.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RightToLeft.h"
#include "engine/ui/Text.h"
#include "support/RuntimeFixture.h"
#include "ui/text/LocalizationManager.h"

namespace {

namespace fs = std::filesystem;
using HostFramework::LocalizationManager;

// Each test writes its tables first and then calls Start, because the manager reads them when it
// is initialised and ignores later changes on disk. Builtin writes the packaged copy of a language
// and Patch the hot-update copy that is merged over it.
class LocalizationTest : public TestSupport::RuntimeFixture {
protected:
    void Builtin(const std::string& code, const std::string& json) {
        const fs::path p = dir / "package/Resources/LangConfig" / code / "TextLocalizationConfig.json";
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << json;
    }
    void Patch(const std::string& code, const std::string& json) {
        const fs::path p = LocalizationManager::getUpdateFilePath(code);
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << json;
    }
    // The saved language and the device language have to be in place before Initialize, which
    // chooses the language. An empty `saved` writes nothing, so a preference left by an earlier
    // Start stays in force.
    LocalizationManager* Start(const std::string& saved = "", const std::string& device = "English") {
        if (!saved.empty()) Engine::GetPrefs().SetString(LocalizationManager::KEY_LANGUAGE, saved);
        rt.app().systemLanguage = device;
        go_ = Engine::SceneObject::Create("GameManager");
        LocalizationManager::Initialize(go_);
        return LocalizationManager::Instance();
    }
    // A new process start: the old manager goes, a new one reads the tables again.
    LocalizationManager* Restart() {
        // The immediate destroy clears the instance before Start runs. Start then creates a new
        // object and returns the new manager.
        Engine::DestroyImmediate(go_);
        return Start();
    }

    Engine::SceneObject* go_ = nullptr;
};

TEST_F(LocalizationTest, PicksTheSavedThenTheDeviceLanguageElseEnglish) {
    struct Case {
        const char* saved;
        const char* device;
        const char* code;
    } cases[] = {
        {"German", "French", "ge"},     {"ChineseTraditional", "", "tc"}, {"Chinese", "", "zh"},
        {"ChineseSimplified", "", "zh"}, {"", "French", "fr"},            {"", "Dutch", "en"},
        {"Klingon", "French", "en"},  // a saved name the table lacks does not fall to the device language
    };
    for (auto& c : cases) {
        // Start saves a language only when it is given one, so the key of the previous case would
        // otherwise decide the cases that test the device language.
        Engine::GetPrefs().DeleteKey(LocalizationManager::KEY_LANGUAGE);
        auto* m = Start(c.saved, c.device);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->getLanguageCode(), c.code) << c.saved << "/" << c.device;
        // With English chosen, the current table and the fallback table are one and the same,
        // which also holds when English was itself only the last resort.
        EXPECT_EQ(m->SharesDefaultTable(), std::string(c.code) == "en") << c.saved << "/" << c.device;
        Engine::DestroyImmediate(go_);
    }
}

TEST_F(LocalizationTest, FallsBackToEnglishOnlyForMissingOrEmptyTexts) {
    Builtin("ge", R"([{"id": "x", "content": ""}, {"id": "z", "content": "Zett"}])");
    Builtin("en", R"([{"id": "x", "content": "OK"}, {"id": "y", "content": ""}, {"id": "z", "content": "Zed"}])");
    auto* m = Start("German");
    // The four lookups cover the ways to an answer: "x" is empty in German and falls back, "y" is
    // missing in German and empty in English, "z" is filled in both and stays German, and an
    // unknown id gives an empty string.
    EXPECT_EQ(m->getString("x"), "OK");
    EXPECT_EQ(m->getString("y"), "");
    EXPECT_EQ(m->getString("z"), "Zett");
    EXPECT_EQ(m->getString("nothing"), "");
}

TEST_F(LocalizationTest, HotUpdateOverridesEntryByEntryFromTheNextStart) {
    // The table covers the loose forms that are accepted: the later of two entries with the same
    // id wins, a number serves as id or content through its text, and null content reads as an
    // empty string.
    Builtin("en", R"([{"id": "a", "content": 1}, {"id": "a", "content": 2}, {"id": 12, "content": "twelve"},
                      {"id": "b", "content": "built-in only"}, {"id": "n", "content": null}])");
    auto* m = Start();
    EXPECT_EQ(m->getString("a"), "2");
    EXPECT_EQ(m->getString("12"), "twelve");
    EXPECT_EQ(m->getString("n"), "");

    Patch("en", R"([{"id": "a", "content": "3"}])");
    LocalizationManager::Initialize(go_);  // the running process keeps what it read
    EXPECT_EQ(LocalizationManager::Instance(), m);
    EXPECT_EQ(m->getString("a"), "2");

    // The patch holds only "a", so "b" still coming from the built-in copy shows that the two are
    // merged by entry and the patch does not replace the whole table.
    m = Restart();
    EXPECT_EQ(m->getString("a"), "3");
    EXPECT_EQ(m->getString("b"), "built-in only");
}

TEST_F(LocalizationTest, ABrokenCopyKeepsWhatWasMergedBeforeTheFailure) {
    // The entry "b" has no content and stops the reading of this copy. "a" was merged before it
    // and stays, while "c" comes after it and is lost.
    Builtin("en", R"([{"id": "a", "content": "A"}, {"id": "b"}, {"id": "c", "content": "C"}])");
    Patch("en", "not json");
    Engine::LogCapture log;
    auto* m = Start();
    EXPECT_EQ(m->getString("a"), "A");
    EXPECT_EQ(m->getString("c"), "");
    EXPECT_TRUE(log.Contains("\"content\""));
    size_t warnings = 0;
    for (auto& e : log.Entries()) warnings += e.level == Engine::LogLevel::Warning;
    // One warning is for the built-in copy that broke off and one for the patch that is not JSON.
    // The failure of the first does not keep the second from being tried.
    EXPECT_EQ(warnings, 2u);
}

TEST_F(LocalizationTest, AMissingBuiltInTableIsAWarningAndAMissingPatchIsNothing) {
    Engine::LogCapture log;
    auto* m = Start();
    EXPECT_EQ(log.Count("no built-in text resource LangConfig/en/TextLocalizationConfig"), 1u);
    // A total of one entry also proves that the absent patch was silent and that English was not
    // loaded a second time as its own fallback.
    EXPECT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(m->getString("a"), "");
}

// Something other than a regular file at the hot-update path (a folder, a pipe) is not read: a
// warning names it and the built-in table stands.
TEST_F(LocalizationTest, AHotUpdatePathThatIsNoRegularFileKeepsTheBuiltInTable) {
    Builtin("en", R"([{"id": "ok", "content": "OK"}])");
    const fs::path update = LocalizationManager::getUpdateFilePath("en");
    fs::create_directories(update.parent_path());
    for (const char* kind : {"folder", "pipe"}) {
        fs::remove_all(update);
        if (std::string(kind) == "folder")
            fs::create_directories(update / "inside");
        else
            ASSERT_EQ(mkfifo(update.c_str(), 0600), 0);
        Engine::LogCapture log;
        auto* m = Start();
        EXPECT_EQ(m->getString("ok"), "OK") << kind;
        EXPECT_EQ(log.Count("cannot read " + update.string()), 1u) << kind;
        EXPECT_EQ(log.Entries().size(), 1u) << kind;
        Engine::DestroyImmediate(go_);
    }
}

TEST_F(LocalizationTest, ALargePatchReadsBackWithCharactersAcrossPieceBoundaries) {
    // "é" is two bytes; an odd prefix puts one of them across every 10,240-byte boundary.
    std::string content = "x";
    while (content.size() < 30000) content += "é";
    Builtin("en", "[]");
    // The JSON in front of the text is 28 bytes and the "x" makes it 29, so each "é" begins at an
    // odd offset. The one at 10,239 is therefore split by the boundary at 10,240, and another is
    // split at 20,480. Changing the id or the spacing here can shift the text by one byte and make
    // the test lose its point.
    Patch("en", R"([{"id": "long", "content": ")" + content + R"("}])");
    EXPECT_EQ(Start()->getString("long"), content);
}

TEST_F(LocalizationTest, ArabicTextsAreShapedAndLatinOnesLeftAlone) {
    Builtin("ar", R"([{"id": "ok", "content": "سلام"}, {"id": "latin", "content": "OK 12"}])");
    Builtin("en", "[]");
    auto* m = Start("Arabic");
    EXPECT_TRUE(m->isArabic());
    EXPECT_EQ(m->getLocalizedString("latin"), "OK 12");
    EXPECT_EQ(m->getLocalizedString("ok"), Engine::UI::RightToLeft::Fix("سلام", Engine::UI::RightToLeft::Digits::Latin));
    // Guards the check above, which would also pass if Fix returned its input unchanged.
    EXPECT_NE(m->getLocalizedString("ok"), "سلام");
}

TEST_F(LocalizationTest, WithATextGraphicArabicIsWrappedWhereTheGraphicWrapsWithArabicIndicDigits) {
    using Engine::UI::RightToLeft;
    const std::string arabic = "ابجد هوز 12";
    auto font = std::make_shared<Engine::UI::FixedFont>("Test");
    font->Read(nlohmann::json::parse(R"({"size": 20, "lineHeight": 20, "defaultAdvance": 10})"));
    auto label = [&](float width) {
        auto* o = Engine::SceneObject::Create("Label");
        Engine::UI::RectOf(o)->sizeDelta = {width, 100};
        auto* t = o->AddComponent<Engine::UI::Text>();
        t->font = font.get();
        t->fontSize = 20;
        t->text = "before";
        return t;
    };
    struct Case {
        const char* language;
        const char* key;
        float width;
        bool shaped;  // else the text comes back as stored and the graphic keeps its own
        bool wrapped;
    } cases[] = {
        {"Arabic", "long", 50, true, true},
        {"Arabic", "long", 1000, true, false},
        {"Arabic", "latin", 50, false, false},
        {"English", "long", 50, false, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.language << " " << c.key << " " << c.width);
        Builtin("ar", R"([{"id": "long", "content": ")" + arabic + R"("}, {"id": "latin", "content": "OK 12"}])");
        Builtin("en", R"([{"id": "long", "content": ")" + arabic + R"("}, {"id": "latin", "content": "OK 12"}])");
        auto* m = Start(c.language);
        auto* t = label(c.width);
        const std::string got = m->getLocalizedString(c.key, t);
        const std::string stored = m->getString(c.key);
        if (!c.shaped) {
            EXPECT_EQ(got, stored);
            EXPECT_EQ(t->text, "before");
        } else {
            EXPECT_EQ(t->text, stored) << "the graphic holds the text it was measured with";
            EXPECT_NE(got.find("\u0661\u0662"), std::string::npos) << "Arabic-Indic digits";
            EXPECT_EQ(got.find("12"), std::string::npos);
            EXPECT_EQ(got.find('\n') != std::string::npos, c.wrapped);
            if (!c.wrapped) {
                EXPECT_EQ(got, RightToLeft::Fix(stored, RightToLeft::Digits::ArabicIndic));
            }
            // The form without a graphic keeps Latin digits and one line.
            EXPECT_EQ(m->getLocalizedString(c.key), RightToLeft::Fix(stored, RightToLeft::Digits::Latin));
        }
        Engine::DestroyImmediate(t->gameObject());
        Engine::DestroyImmediate(go_);
        Engine::GetPrefs().DeleteAll();
    }
}

TEST_F(LocalizationTest, InstanceAnswersNothingOnceDestroyedAndInitializeAddsOnce) {
    auto* m = Start();
    LocalizationManager::Initialize(go_);
    EXPECT_EQ(go_->GetComponents<LocalizationManager>().size(), 1u);
    EXPECT_EQ(LocalizationManager::Instance(), m);
    // Only the component is destroyed. The object lives on, so Initialize can add a new manager to
    // it.
    Engine::DestroyImmediate(m);
    EXPECT_EQ(LocalizationManager::Instance(), nullptr);
    LocalizationManager::Initialize(go_);
    EXPECT_NE(LocalizationManager::Instance(), nullptr);
}

// Added to an object that was never active, the manager has read nothing: every reading member is
// a null reference until the object is activated; destroyed before that, it makes room for another.
TEST_F(LocalizationTest, AManagerThatHasNotAwokenIsANullReferenceUntilItHas) {
    Builtin("en", R"([{"id": "ok", "content": "OK"}])");
    go_ = Engine::SceneObject::Create("GameManager");
    go_->SetActive(false);
    LocalizationManager::Initialize(go_);
    LocalizationManager* m = LocalizationManager::Instance();
    ASSERT_NE(m, nullptr);
    Engine::UI::Text* none = nullptr;
    const std::function<void()> reads[] = {
        [&] { m->getString("ok"); },
        [&] { m->getLocalizedString("ok"); },
        [&] { m->getLocalizedString("ok", none); },
        [&] { m->isArabic(); },
        [&] { m->getLanguageCode(); },
        [&] { m->SharesDefaultTable(); },
    };
    for (auto& read : reads) EXPECT_THROW(read(), Engine::NullReference);

    go_->SetActive(true);
    EXPECT_EQ(m->getString("ok"), "OK");
    EXPECT_EQ(m->getLanguageCode(), "en");

    Engine::SceneObject* idle = Engine::SceneObject::Create("Idle");
    idle->SetActive(false);
    Engine::DestroyImmediate(go_);
    LocalizationManager::Initialize(idle);
    Engine::DestroyImmediate(LocalizationManager::Instance());
    go_ = Engine::SceneObject::Create("GameManager");
    LocalizationManager::Initialize(go_);
    ASSERT_NE(LocalizationManager::Instance(), nullptr);
    EXPECT_EQ(LocalizationManager::Instance()->getString("ok"), "OK");
}

}  // namespace
