#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "support/TempDir.h"

using namespace Engine;

TEST(LogTest, FilterDecidesWhatListenersSeeAndCaptureSeesEverything) {
    Log::Reset();
    LogCapture capture;
    std::vector<std::string> heard, heardThreaded;
    int a = Log::AddListener([&](const std::string& t, const std::string&, LogLevel) { heard.push_back(t); });
    int b = Log::AddThreadedListener([&](const std::string& t, const std::string&, LogLevel) { heardThreaded.push_back(t); });
    Log::SetFilter(LogLevel::Error);
    Log::Info("hidden info");
    Log::Warning("hidden warning");
    Log::Error("shown error");
    Log::Exception("shown exception");
    // Joined at once, so the two vectors are never touched by two threads together. Of the two
    // listeners, only the threaded one gets this line.
    std::thread([] { Log::Error("from a thread"); }).join();
    EXPECT_EQ(heard, (std::vector<std::string>{"shown error", "shown exception"}));
    EXPECT_EQ(heardThreaded, (std::vector<std::string>{"shown error", "shown exception", "from a thread"}));
    Log::SetEnabled(false);
    Log::Error("nothing passes");
    EXPECT_EQ(heard.size(), 2u);
    auto entries = capture.Entries();
    // Four entries come from this thread, one from the other and one was logged while disabled;
    // that last one, index 5, is captured although its passedFilter is false.
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_FALSE(entries[0].passedFilter);
    EXPECT_TRUE(entries[2].passedFilter);
    EXPECT_FALSE(entries[5].passedFilter);
    // Both lambdas hold references to local vectors, so they must be gone before those go out of
    // scope.
    Log::RemoveListener(a);
    Log::RemoveListener(b);
    Log::Reset();
}

TEST(PrefsTest, ValuesSurviveReopeningAndKindsStayApart) {
    TestSupport::TempDir dir;
    const std::string file = (dir / "settings/prefs.sqlite").string();
    {
        // The block closes the first Prefs, so the checks below read what reached the file and not
        // what an open object remembers.
        Prefs p(file);
        p.SetInt("G_LOGIN", 1);
        p.SetFloat("volume", 0.5f);
        p.SetString("select_lan", "it's \"quoted\"");
        p.SetInt("gone", 3);
        p.DeleteKey("gone");
    }
    Prefs p(file);
    EXPECT_EQ(p.GetInt("G_LOGIN"), 1);
    EXPECT_FLOAT_EQ(p.GetFloat("volume"), 0.5f);
    EXPECT_EQ(p.GetString("select_lan"), "it's \"quoted\"");
    EXPECT_FALSE(p.HasKey("gone"));
    EXPECT_EQ(p.GetInt("select_lan", -7), -7) << "a string is not read as an int";
    EXPECT_EQ(p.GetString("missing", "dflt"), "dflt");
}

TEST(PrefsTest, AFileThatIsNoStoreIsRefusedAtOpening) {
    TestSupport::TempDir dir;
    const auto file = dir / "settings/prefs.sqlite";
    TestSupport::WriteFile(file, std::string(4096, 'z'));
    try {
        Prefs p(file.string());
        ADD_FAILURE() << "opened a file that holds no database";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("cannot open the key-value store: ", 0), 0u) << e.what();
    }
    EXPECT_EQ(TestSupport::ReadFile(file), std::string(4096, 'z')) << "left as it was";
}

// Every value a 32-bit int, a float or a byte string can hold reads back the same after reopening.
TEST(PrefsTest, EdgeValuesReadBackExactlyAfterReopening) {
    TestSupport::TempDir dir;
    const std::string file = (dir / "settings/prefs.sqlite").string();
    using F = std::numeric_limits<float>;
    const float floats[] = {0.1f, -0.0f, 1e-40f, F::denorm_min(), F::min(), F::max(), -F::max(), F::infinity(), -F::infinity(),
                            F::quiet_NaN()};
    const int ints[] = {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), -1};
    const std::string texts[] = {"", std::string("a\0b\xff\xfe", 5), "\xc3(", std::string(1 << 20, 'x')};
    {
        Prefs p(file);
        for (size_t i = 0; i < std::size(floats); ++i) p.SetFloat("f" + std::to_string(i), floats[i]);
        for (size_t i = 0; i < std::size(ints); ++i) p.SetInt("i" + std::to_string(i), ints[i]);
        for (size_t i = 0; i < std::size(texts); ++i) p.SetString(texts[i] + "#" + std::to_string(i), texts[i]);
    }
    Prefs p(file);
    for (size_t i = 0; i < std::size(floats); ++i) {
        const float got = p.GetFloat("f" + std::to_string(i), 7.f);
        if (std::isnan(floats[i]))
            EXPECT_TRUE(std::isnan(got)) << got;
        else
            EXPECT_TRUE(got == floats[i] && std::signbit(got) == std::signbit(floats[i])) << i << ": " << got;
    }
    for (size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(p.GetInt("i" + std::to_string(i), 7), ints[i]);
    for (size_t i = 0; i < std::size(texts); ++i) {
        const std::string key = texts[i] + "#" + std::to_string(i);
        EXPECT_TRUE(p.HasKey(key)) << i;
        EXPECT_TRUE(p.GetString(key, "absent") == texts[i]) << i;
    }
}

TEST(PrefsTest, ATextBeyondTheLimitIsRefusedAndLeavesTheStoredValue) {
    TestSupport::TempDir dir;
    Prefs p((dir / "prefs.sqlite").string());
    p.SetString("save", "kept");
    const std::string big(Prefs::MaxTextBytes + 1, 'x');
    EXPECT_THROW(p.SetString("save", big), ArgumentError);
    EXPECT_THROW(p.SetInt(big, 1), ArgumentError);
    EXPECT_EQ(p.GetString("save"), "kept");
    EXPECT_FALSE(p.HasKey(big));
    p.SetString("edge", std::string(Prefs::MaxTextBytes, 'y'));
    EXPECT_EQ(p.GetString("edge").size(), Prefs::MaxTextBytes);
}

TEST(SceneTest, SingleLoadReplacesScenesButKeepsPersistentObjects) {
    Runtime rt;
    auto& sm = rt.scenes();
    sm.RegisterBuiltIn("Start", [](Scene&) { SceneObject::Create("keeper")->DontDestroyOnLoad(); SceneObject::Create("temp"); });
    sm.RegisterBuiltIn("Battle", nlohmann::json{{"objects", {{{"name", "arena"}}}}});
    sm.LoadScene("Start");
    EXPECT_NE(rt.FindObject("temp"), nullptr);
    // The asset path finds the scene registered as plain "Battle".
    sm.LoadScene("Assets/Scenes/Battle.scene", LoadSceneMode::Additive);
    EXPECT_NE(rt.FindObject("temp"), nullptr);
    EXPECT_NE(rt.FindObject("arena"), nullptr);
    sm.LoadScene("Battle");
    EXPECT_EQ(rt.FindObject("temp"), nullptr);
    EXPECT_NE(rt.FindObject("keeper"), nullptr);
    EXPECT_NE(rt.FindObject("arena"), nullptr);
    LogCapture log;
    EXPECT_EQ(sm.LoadScene("Nowhere"), nullptr);
    EXPECT_TRUE(log.Contains("Nowhere"));
}

TEST(SceneTest, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    Runtime rt;
    rt.scenes().RegisterBuiltIn("Battle", nlohmann::json{{"objects", {{{"name", "arena"}}}}});
    auto op = rt.scenes().LoadSceneAsync("Battle", LoadSceneMode::Additive);
    // Must be cleared before the first step, or the load could finish during the five frames.
    op->allowSceneActivation = false;
    rt.StepFrames(5);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(rt.FindObject("arena"), nullptr);
    op->allowSceneActivation = true;
    rt.Step(0.01);
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.f);
    EXPECT_NE(rt.FindObject("arena"), nullptr);
}
