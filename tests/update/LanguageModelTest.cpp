// The boot text table: language choice from the store, fall-back to "En", and tables that are broken.
#include <gtest/gtest.h>

#include "app/AppFacade.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "resources/ResourceManager.h"
#include "support/RuntimeFixture.h"
#include "update/LanguageModel.h"

using namespace HostFramework;
using Lan = LanguageModel::Language;

namespace {

// Writes a text table into the package folder, stores a language number and checks which text a
// LanguageModel gives for an id. The table has to be written before the model is created. Most
// tests build their own model; Instance() is shared by the process and keeps its table until
// ResetInstance(), so the test that uses it resets it before and after.
class LanguageModelTest : public TestSupport::RuntimeFixture {
protected:
    void SetUp() override {
        Engine::SceneObject::Create("GameManager");
        AppFacade::Instance().AddManager<ResourceManager>("ResourceManager");
    }
    void Table(const std::string& text) { TestSupport::WriteFile(dir / "package" / LanguageModel::kTablePath, text); }

};

// Apart from the two usable entries, "odd" has a number where a text belongs, "none" has neither
// of the languages asked for, and "flat" has no languages at all.
const char* kTable = R"({
  "warning": {"En": "Notice", "Jpn": "Chui", "De": "Hinweis"},
  "confirm": {"En": "OK"},
  "odd": {"Jpn": 7, "En": "fallback"},
  "none": {"Fr": "seulement"},
  "flat": "not an object"
})";

}  // namespace

TEST_F(LanguageModelTest, LanguageComesFromTheStoreAndFallsBackToEn) {
    Table(kTable);
    struct Case {
        std::optional<int> stored;
        Lan lan;
        const char* warning;
        const char* confirm;
    };
    // A stored 10 selects JPN and gives "Chui", but "confirm" has no such text and falls back to
    // "OK". 42 and -1 name no language: curLan keeps the number as stored, and the texts come from
    // "En".
    const Case cases[] = {
        {std::nullopt, Lan::EN, "Notice", "OK"}, {0, Lan::EN, "Notice", "OK"},   {10, Lan::JPN, "Chui", "OK"},
        {3, Lan::DE, "Hinweis", "OK"},           {42, Lan(42), "Notice", "OK"}, {-1, Lan(-1), "Notice", "OK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        // The store outlives each round, so the absent case deletes the key and does not rely on
        // being the first in the list.
        if (c.stored) Engine::GetPrefs().SetInt("select_lan", *c.stored);
        else Engine::GetPrefs().DeleteKey("select_lan");
        LanguageModel m;
        EXPECT_EQ(m.curLan, c.lan);
        EXPECT_EQ(m.GetTextByID("warning"), c.warning);
        EXPECT_EQ(m.GetTextByID("confirm"), c.confirm);
    }
}

TEST_F(LanguageModelTest, MissingOrMalformedEntriesGiveTheEmptyText) {
    Table(kTable);
    Engine::GetPrefs().SetInt("select_lan", 10);
    LanguageModel m;
    EXPECT_EQ(m.GetTextByID("nothing"), "");
    EXPECT_EQ(m.GetTextByID("none"), "") << "neither the language nor En";
    EXPECT_EQ(m.GetTextByID("odd"), "fallback") << "a text that is not a string falls back to En";
    EXPECT_EQ(m.GetTextByID("flat"), "");

    // An empty file, valid JSON of the wrong kind and JSON that breaks off. Each ends in empty
    // texts and a log line, not in an exception.
    for (const char* broken : {"", "[1,2]", "{not json"}) {
        SCOPED_TRACE(broken);
        Table(broken);
        // Created before the model so that it catches what is logged from the moment of loading.
        Engine::LogCapture log;
        LanguageModel b;
        EXPECT_EQ(b.GetTextByID("warning"), "");
        EXPECT_TRUE(log.Contains("is missing or not a JSON object"));
    }
}

TEST_F(LanguageModelTest, InstanceIsReadOnceAndKeysNameEachLanguage) {
    Table(kTable);
    // Drops a model that an earlier test may have left, which would otherwise hide the table just
    // written.
    LanguageModel::ResetInstance();
    LanguageModel& first = LanguageModel::Instance();
    Table(R"({"warning": {"En": "patched"}})");
    EXPECT_EQ(&LanguageModel::Instance(), &first);
    EXPECT_EQ(LanguageModel::Instance().GetTextByID("warning"), "Notice") << "a newer table waits for the next process";
    // The next user of Instance() must not get the table of this test.
    LanguageModel::ResetInstance();

    // The keys are the names used inside the table, so they must match it letter for letter: 10
    // gives "Jpn". The values 0, 1 and 11 all give "En".
    const std::pair<int, const char*> keys[] = {{0, "En"}, {1, "En"},  {2, "Zhtw"}, {3, "De"},  {4, "Fr"},  {5, "Zh"},
                                                {6, "Ko"}, {7, "Ru"},  {8, "Es"},   {9, "Vi"},  {10, "Jpn"}, {11, "En"}};
    for (auto [v, key] : keys) EXPECT_STREQ(LanguageModel::GetLanShortName(Lan(v)), key) << v;
    EXPECT_EQ(LanguageModel::GetLocalDefaultLan(), Lan::EN);
}
