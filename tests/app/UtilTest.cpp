#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "app/AppSettings.h"
#include "app/Util.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "support/TempDir.h"

using namespace HostFramework;

TEST(UtilTest, DigestsInTheirTwoTextForms) {
    TestSupport::TempDir dir;
    TestSupport::WriteFile(dir / "f.txt", "The quick brown fox jumps over the lazy dog");
    EXPECT_EQ(Util::md5file((dir / "f.txt").string()), "9E107D9D372BB6826BD81D3542A419D6");
    EXPECT_EQ(Util::md5("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
    EXPECT_EQ(Util::md5bytes(std::vector<uint8_t>{}), "d41d8cd98f00b204e9800998ecf8427e");
    const std::vector<uint8_t> bytes{0x00, 0x01, 0xFF};
    EXPECT_EQ(Util::md5bytes(bytes), Util::md5(std::string("\x00\x01\xFF", 3)));

    std::istringstream stream("skipThe quick brown fox jumps over the lazy dog");
    stream.seekg(4);
    EXPECT_EQ(Util::ComputeMD5(stream), "9E107D9D372BB6826BD81D3542A419D6") << "from the current position";
}

TEST(UtilTest, TranslationSignatureKnownAnswers) {
    // The answers belong to the salt of the test build; a build with its own salt has its own.
    constexpr std::string_view kTestSalt = "k4Rr8uYe1WqZ0pLm3Ns";
    if (std::string_view(AppSettings::SignSalt) != kTestSalt) GTEST_SKIP() << "built with another salt";
    // Each answer was computed outside this code, with
    //   printf '%s' 'k4Rr8uYe1WqZ0pLm3Ns_<msg>_<lang>' | md5sum | tr a-f A-F
    // (the third with the UTF-8 bytes of "Grüße, Welt").
    struct Case {
        std::string_view msg, lang, sign;
    };
    for (const Case& c : {Case{"msg", "en", "AD78BA016D09F5C74AEF446E07D5E247"},
                          Case{"", "", "6B4D8755A4407345441FBDB8479E565D"},
                          Case{"Gr\xC3\xBC\xC3\x9F" "e, Welt", "zh-CN", "77D22B5A9669023D632FC2BB41B6ADF3"}})
        EXPECT_EQ(Util::GenTransSign(c.msg, c.lang), c.sign) << c.msg << " / " << c.lang;
}

// Absent bytes are logged and give an empty string, whereas a file that cannot be read throws.
TEST(UtilTest, DigestFailures) {
    Engine::LogCapture log;
    EXPECT_EQ(Util::md5bytes(std::nullopt), "");
    EXPECT_TRUE(log.Contains("GetMD5Hash() fail,error:"));
    try {
        Util::md5file("/nonexistent/dir/file");
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        // A reverse search limited to position 0 matches only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(std::string(e.what()).rfind("md5file() fail, error:", 0), 0u) << e.what();
    }
}

TEST(UtilTest, ConversionsOfScriptValues) {
    // Both inputs are exact in binary and lie halfway between two hundredths. Ties go to the even
    // digit: 12.5 becomes 12 here, and 37.5 becomes 38 below.
    EXPECT_FLOAT_EQ(Util::Float(0.125), 0.12f);
    EXPECT_FLOAT_EQ(Util::Float(0.375), 0.38f);
    EXPECT_FLOAT_EQ(Util::Float(std::string_view("1.005")), 1.0f) << "the float's exact value is below 1.005";
    EXPECT_FLOAT_EQ(Util::Float(nullptr), 0.0f);
    struct Case {
        double in;
        int32_t out;
    };
    // Rounds to the nearest integer with ties to even, so 2.5 gives 2 but 3.5 gives 4. It does not
    // truncate: -3.7 gives -4.
    for (auto c : {Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2}, Case{-3.7, -4}, Case{0.49, 0}})
        EXPECT_EQ(Util::Int(c.in), c.out) << c.in;
    EXPECT_EQ(Util::Int(std::string_view(" -42 ")), -42);
    EXPECT_EQ(Util::Int(std::string_view("-2147483648")), INT32_MIN);
    EXPECT_EQ(Util::Int(nullptr), 0);
    // This is 2 to the power 53 plus 1, which a double cannot hold, so the text must be parsed as
    // an integer.
    EXPECT_EQ(Util::Long(std::string_view("9007199254740993")), 9007199254740993LL);
    EXPECT_EQ(Util::Long(4.5), 4);
    // Text is stricter than numbers: "2.5" is refused although the number 2.5 converts. 2147483648
    // is one above the largest 32-bit value.
    for (std::string_view bad : {"2.5", "", "12a", "2147483648", "-"})
        EXPECT_THROW(Util::Int(bad), Engine::InvalidCast) << bad;
    EXPECT_THROW(Util::Int(3e9), Engine::InvalidCast);
    EXPECT_THROW(Util::Float(std::string_view("x1")), Engine::InvalidCast);
}

TEST(UtilTest, UidGuidAndRandom) {
    // The uid is what follows the last underscore: "s1_u_99" gives "99" and "abc_" gives nothing.
    // Without an underscore the whole text comes back.
    for (auto [in, out] : std::vector<std::pair<std::string, std::string>>{
             {"12345", "12345"}, {"s1_u_99", "99"}, {"abc_", ""}, {"", ""}})
        EXPECT_EQ(Util::Uid(in), out) << in;

    // The fixed 4 marks a version 4 (random) GUID, and the group after it must start with 8, 9, a
    // or b, the standard variant.
    const std::regex guid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        auto g = Util::GenNewGuid();
        EXPECT_TRUE(std::regex_match(g, guid)) << g;
        seen.insert(g);
    }
    EXPECT_EQ(seen.size(), 50u);

    std::set<int> ints;
    // With 500 draws from three values, the chance of missing one is negligible, so the exact set
    // can be compared below.
    for (int i = 0; i < 500; ++i) {
        int v = Util::Random(3, 6);
        ints.insert(v);
        float f = Util::Random(-1.0f, 1.0f);
        EXPECT_TRUE(f >= -1.0f && f <= 1.0f) << f;
    }
    EXPECT_EQ(ints, (std::set<int>{3, 4, 5})) << "max is exclusive for integers";
    // An empty range gives its lower bound.
    EXPECT_EQ(Util::Random(7, 7), 7);
}

TEST(UtilTest, FileTextAndTime) {
    TestSupport::TempDir dir;
    TestSupport::WriteFile(dir / "t.txt", "\xEF\xBB\xBFline1\nline2");
    EXPECT_EQ(Util::GetFileText((dir / "t.txt").string()), "line1\nline2");
    EXPECT_THROW(Util::GetFileText((dir / "none").string()), std::runtime_error);
    // A folder or a pipe is no file text: an error at once, not an empty text or a wait for a writer.
    std::filesystem::create_directories(dir / "folder");
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    for (const char* name : {"folder", "pipe"}) EXPECT_THROW(Util::GetFileText((dir / name).string()), std::runtime_error) << name;
    EXPECT_NEAR(static_cast<double>(Util::GetTime()) / 1000.0, static_cast<double>(Util::GetSecondsTime()), 1.5);
}

#include "app/AppConst.h"
#include "engine/core/App.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

TEST(UtilPathsTest, AndroidProfileAndEditorProfile) {
    Engine::Runtime rt;
    TestSupport::TempDir dir;
    auto& app = Engine::GetApp();
    app.persistentDataPath = (dir / "persist").string();
    // The editor paths below are derived from this folder, so it has to sit under proj/Assets.
    app.packagePath = (dir / "proj/Assets" / AppConst::AssetDir).string();

    app.platform = Engine::Platform::Android;
    EXPECT_EQ(Util::DataPath(), app.persistentDataPath + "/");
    EXPECT_EQ(Util::LUA_HOTFIX_PATH(), app.persistentDataPath + "/data/");
    EXPECT_EQ(Util::SECOND_HOTFIX_PATH(), app.persistentDataPath + "/.upd_second/");
    EXPECT_EQ(Util::configPath(), Util::LUA_HOTFIX_PATH() + "lua/app/config/cfg") << "the same folder on a phone";
    EXPECT_EQ(Util::LuaPackagePath(), app.packagePath + "/Lua");
    // Nothing has been created on disk yet: the same state that passes here gives -1 under the
    // editor profile.
    EXPECT_EQ(Util::CheckRuntimeFile(), 0);

    app.platform = Engine::Platform::Editor;
    EXPECT_EQ(Util::DataPath(), (dir / "proj/Zarvo/").string()) << "beside the project's asset folder";
    EXPECT_NE(Util::configPath(), Util::LUA_HOTFIX_PATH() + "lua/app/config/cfg");
    EXPECT_EQ(AppConst::FrameworkRoot(), (dir / "proj/Assets/Zarvo").string());
    // The editor check goes in stages: -1 while the package folder is missing, -2 once it exists
    // without generated glue, and 0 when a glue file is there.
    EXPECT_EQ(Util::CheckRuntimeFile(), -1);
    std::filesystem::create_directories(app.packagePath);
    EXPECT_EQ(Util::CheckRuntimeFile(), -2);
    TestSupport::WriteFile(dir / "proj/Assets/Zarvo/Binding/Generated/glue.lua", "-- glue");
    EXPECT_EQ(Util::CheckRuntimeFile(), 0);

    app.reachability = Engine::Reachability::ViaCarrierData;
    EXPECT_TRUE(Util::NetAvailable());
    EXPECT_FALSE(Util::IsWifi());
    app.reachability = Engine::Reachability::NotReachable;
    EXPECT_FALSE(Util::NetAvailable());
}

TEST(UtilPathsTest, SceneTreeHelpers) {
    Engine::Runtime rt;
    auto* root = Engine::SceneObject::Create("root");
    auto* a = Engine::SceneObject::Create("a");
    a->SetParent(root);
    auto* b = Engine::SceneObject::Create("b");
    b->SetParent(a);
    auto* c = Engine::SceneObject::Create("c");
    c->SetParent(root);

    // The path is followed level by level from the given object, so "a/b" finds the grandchild.
    EXPECT_EQ(Util::Child(root, "a/b"), b);
    EXPECT_EQ(Util::Child(root, "x"), nullptr);
    EXPECT_EQ(Util::Child(nullptr, "a"), nullptr);
    // Peers are looked up among the children of the object's parent.
    EXPECT_EQ(Util::Peer(a, "c"), c);
    EXPECT_EQ(Util::Peer(root, "a"), nullptr) << "a root has no peers";
    Util::ClearChild(nullptr);
    Util::ClearChild(root);
    // The count is read only after a frame has run, so the children need not be gone as soon as
    // ClearChild returns.
    rt.Step(1.0 / 60);
    EXPECT_EQ(root->childCount(), 0u);
}
