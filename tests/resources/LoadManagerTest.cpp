// File sources: the Auto orders, the confined package reader, bundle file choice and the script
// file lookup.
#include <gtest/gtest.h>

#include "engine/BundleTestSupport.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "resources/AndroidAssets.h"
#include "resources/LoadManager.h"
#include "support/TempDir.h"

using namespace HostFramework;
using TestSupport::WriteFile;

namespace {

// Gives each test the three roots a file can come from: the hot-update folder, the second download
// folder and the package. Tests write the same name with different contents into several roots and
// tell from the result which one was used.
class Sources : public ::testing::Test {
protected:
    void SetUp() override {
        rt.app().persistentDataPath = (tmp / "persist").string();
        rt.app().packagePath = (tmp / "package").string();
        std::filesystem::create_directories(tmp / "package");
    }
    void Data(const std::string& rel, const std::string& s) { WriteFile(tmp / "persist/data" / rel, s); }
    void Second(const std::string& rel, const std::string& s) { WriteFile(tmp / "persist/.upd_second" / rel, s); }
    void Package(const std::string& rel, const std::string& s) { WriteFile(tmp / "package" / rel, s); }
    // Turns a missing file into a visible marker, so that it cannot be mistaken for an empty file.
    static std::string Text(const std::optional<Lua::Bytes>& b) { return b ? std::string(b->begin(), b->end()) : "<none>"; }

    // Members are destroyed in reverse order, so the runtime goes before the folder its paths
    // point into.
    TestSupport::TempDir tmp;
    Engine::Runtime rt;
};

// Contents come from the data folder before the second one, the reverse of the order for bundles
// further down.
TEST_F(Sources, EachOperationHasItsOwnAutoOrder) {
    Data("both.txt", "data");
    Second("both.txt", "second");
    Package("both.txt", "package!");
    EXPECT_EQ(Text(LoadManager::LoadData("both.txt")), "data");
    // The three contents are 4, 6 and 8 bytes long, so the size alone names the file that was
    // measured.
    EXPECT_EQ(LoadManager::GetFileSize("both.txt"), 4);

    Second("second.txt", "second");
    EXPECT_TRUE(LoadManager::FileExists("second.txt"));
    EXPECT_EQ(Text(LoadManager::LoadData("second.txt")), "second");
    EXPECT_EQ(LoadManager::GetFileSize("second.txt"), 0);  // size skips the second folder
    Package("second.txt", "pkg");
    EXPECT_EQ(LoadManager::GetFileSize("second.txt"), 3);

    Data("empty.txt", "");
    Package("empty.txt", "12345");
    EXPECT_EQ(LoadManager::GetFileSize("empty.txt"), 5);  // an empty hot-update file counts as absent
    // Text and size disagree for this name: the text comes from the empty hot-update file, while
    // the size passes over it and reports the packaged 5 bytes.
    EXPECT_EQ(LoadManager::LoadText("empty.txt"), "");

    EXPECT_EQ(Text(LoadManager::LoadData("both.txt", LoadSource::Package)), "package!");
    EXPECT_EQ(Text(LoadManager::LoadData("nowhere.txt")), "<none>");
    // LoadText gives an empty string for a missing file too, so a caller that must tell the two
    // apart needs LoadData or FileExists.
    EXPECT_EQ(LoadManager::LoadText("nowhere.txt"), "");
}

TEST_F(Sources, FullPathsJoinRootsWithoutConvertingSlashes) {
    Data("a/b.txt", "x");
    EXPECT_EQ(LoadManager::GetFullPath("a\\b.txt", LoadSource::Data), rt.app().persistentDataPath + "/data/a\\b.txt");
    // The existence test converts the backslash itself and finds a/b.txt, although GetFullPath
    // hands the name back unconverted.
    EXPECT_TRUE(LoadManager::FileExists("a\\b.txt", LoadSource::Data));
    // Auto stands for no single root, so the path comes back as it was given. An absolute path
    // likewise ignores the root of its source.
    EXPECT_EQ(LoadManager::GetFullPath("x\\y", LoadSource::Auto), "x\\y");
    EXPECT_EQ(LoadManager::GetFullPath("/abs/f", LoadSource::Data), "/abs/f");
    EXPECT_EQ(LoadManager::GetFullPath("f", LoadSource::Package), rt.app().packagePath + "/f");
}

TEST_F(Sources, TextDropsAByteOrderMarkOnly) {
    Package("bom.txt", "\xEF\xBB\xBFhello");
    // Files shorter than the three-byte mark hold only its beginning. They must come through
    // whole, and the comparison must not read past their end.
    Package("one.txt", "\xEF");
    Package("two.txt", "\xEF\xBB");
    EXPECT_EQ(LoadManager::LoadText("bom.txt"), "hello");
    EXPECT_EQ(LoadManager::LoadText("one.txt"), "\xEF");
    EXPECT_EQ(LoadManager::LoadText("two.txt"), "\xEF\xBB");
}

TEST(PathEquals, IgnoresCaseAndSlashKindOnly) {
    // A trailing slash makes paths differ, and an absent path equals another absent one but not an
    // empty string.
    const std::tuple<std::optional<std::string>, std::optional<std::string>, bool> cases[] = {
        {"Data\\Lua\\Game.lua", "data/lua/game.lua", true},
        {"data/lua", "data/lua/", false},
        {std::nullopt, std::nullopt, true},
        {std::nullopt, "", false},
        {"abc", "abd", false},
    };
    for (auto& [a, b, eq] : cases) EXPECT_EQ(LoadManager::PathEquals(a, b), eq) << a.value_or("<nil>") << " " << b.value_or("<nil>");
}

TEST_F(Sources, PackageReaderStaysInsideThePackage) {
    Package("ok/file.txt", "in");
    WriteFile(tmp / "outside.txt", "secret");
    std::filesystem::create_symlink(tmp / "outside.txt", tmp / "package/link.txt");
    EXPECT_TRUE(AndroidAssets::FileExists("ok/file.txt"));
    // In order: climbing out at once, climbing out after entering a real folder, an absolute path,
    // a folder instead of a file, a link whose target lies outside, and an empty name. All of them
    // give the same answers as a missing file, with no exception.
    for (const char* bad : {"../outside.txt", "ok/../../outside.txt", "/etc/hostname", "ok", "link.txt", ""}) {
        EXPECT_FALSE(AndroidAssets::FileExists(bad)) << bad;
        EXPECT_FALSE(AndroidAssets::ReadAllBytes(bad)) << bad;
        EXPECT_EQ(AndroidAssets::GetFileSize(bad), 0) << bad;
    }
    EXPECT_FALSE(LoadManager::FileExists("../outside.txt", LoadSource::Package));
}

TEST_F(Sources, BundlesOpenFromTheSecondFolderFirstAndMissingOnesAreReported) {
    ASSERT_TRUE(BundleTest::FixturesBuilt());
    // One packed bundle is copied to all the places, so the contents are equal and only path()
    // tells which copy was opened.
    const std::string bundle = BundleTest::FixtureBundle("common" + BundleTest::kExt);
    auto copy = [&](const std::filesystem::path& to) {
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(bundle, to);
    };
    // The first "data" is the hot-update root, the second is the subfolder that bundle loads put
    // before the name.
    copy(tmp / "persist/data/data/ui.ab");
    copy(tmp / "persist/.upd_second/data/ui.ab");
    copy(tmp / "package/data/pkg.ab");
    for (bool async : {false, true}) {
        SCOPED_TRACE(async ? "async" : "sync");
        // Declared inside the loop, so the pointers of one pass are gone before the next pass
        // opens the same files.
        std::shared_ptr<Engine::AssetBundle> second, packaged;
        if (async) {
            auto r1 = LoadManager::LoadAssetBundleAsync("ui.ab"), r2 = LoadManager::LoadAssetBundleAsync("pkg.ab");
            ASSERT_TRUE(r1 && r2);
            rt.StepFrames(1);
            second = r1->assetBundle(), packaged = r2->assetBundle();
        } else {
            second = LoadManager::LoadAssetBundle("ui.ab"), packaged = LoadManager::LoadAssetBundle("pkg.ab");
        }
        ASSERT_TRUE(second && packaged);
        EXPECT_EQ(second->path(), rt.app().persistentDataPath + "/.upd_second/data/ui.ab");
        EXPECT_EQ(packaged->path(), rt.app().packagePath + "/data/pkg.ab");
        EXPECT_FALSE(second->GetAllAssetNames().empty());
    }
    // The synchronous form keeps backslashes in the opened path, the asynchronous one converts them.
    Engine::LogCapture log;
    EXPECT_FALSE(LoadManager::LoadAssetBundle("sub\\x.ab", LoadSource::Data));
    EXPECT_TRUE(log.Contains(rt.app().persistentDataPath + "/data/data/sub\\x.ab"));
    EXPECT_FALSE(log.Contains("not exist!"));  // an explicit source opens without testing
    log.Clear();
    auto request = LoadManager::LoadAssetBundleAsync("sub\\x.ab", LoadSource::Data);
    // With an explicit source a missing file still gives a request, which finishes without a
    // bundle. Under Auto, further down, the request itself is null.
    ASSERT_TRUE(request);
    rt.StepFrames(1);
    EXPECT_TRUE(request->isDone());
    EXPECT_FALSE(request->assetBundle());
    EXPECT_TRUE(log.Contains(rt.app().persistentDataPath + "/data/data/sub/x.ab"));

    log.Clear();
    // Gives the package root a file to list. After a miss the synchronous form logs the root's
    // files and folders; the asynchronous form logs the miss alone.
    Package("listed.txt", "x");
    EXPECT_FALSE(LoadManager::LoadAssetBundle("none.ab"));
    EXPECT_TRUE(log.Contains("file " + rt.app().packagePath + "/data/none.ab not exist!"));
    EXPECT_TRUE(log.Contains("GetFiles " + rt.app().packagePath + "/listed.txt"));
    EXPECT_TRUE(log.Contains("GetDirectories " + rt.app().packagePath + "/data"));
    log.Clear();
    EXPECT_FALSE(LoadManager::LoadAssetBundleAsync("none.ab"));
    EXPECT_TRUE(log.Contains("file " + rt.app().packagePath + "/data/none.ab not exist!"));
    EXPECT_FALSE(log.Contains("GetFiles"));
    // A package folder that cannot be listed still gives the empty result.
    rt.app().packagePath = (tmp / "no-such-folder").string();
    // Iterating a folder that does not exist can throw in std::filesystem. A diagnostic listing
    // must not turn a missing bundle into an exception.
    EXPECT_NO_THROW(EXPECT_FALSE(LoadManager::LoadAssetBundle("none.ab")));
}

TEST_F(Sources, TextInANamedEncodingComesOutAsUtf8) {
    Package("latin1.txt", "caf\xE9");
    // The explicit length is needed because the text contains zero bytes; built from the literal
    // alone, the string would end after "h".
    Package("utf16.txt", std::string("h\0i\0", 4));
    const std::string latin1 = "ISO-8859-1", utf16 = "UTF-16LE", bogus = "no-such-charset";
    // The single byte E9 becomes the two UTF-8 bytes C3 A9. The encoding is passed by pointer, and
    // leaving it out means no conversion.
    EXPECT_EQ(LoadManager::LoadText("latin1.txt", LoadSource::Auto, &latin1), "caf\xC3\xA9");
    EXPECT_EQ(LoadManager::LoadText("utf16.txt", LoadSource::Package, &utf16), "hi");
    EXPECT_EQ(LoadManager::LoadText("latin1.txt", LoadSource::Auto), "caf\xE9");  // no encoding: bytes as they are
    EXPECT_EQ(LoadManager::LoadText("missing.txt", LoadSource::Auto, &latin1), "");
    // An unknown encoding name throws instead of falling back to the raw bytes.
    EXPECT_THROW(LoadManager::LoadText("latin1.txt", LoadSource::Auto, &bogus), Engine::ArgumentError);
}

TEST_F(Sources, ScriptLookupTriesEverySourcePerPatternAndHotUpdateShadowsThePackage) {
    // The search paths are shared by the whole process, so they are cleared here and again at the
    // end.
    Lua::SearchPaths::Clear();
    Lua::SearchPaths::AddPath("Lua");
    Lua::SearchPaths::AddPath("Lua/Binding");
    auto& files = ScriptFileLookup::Instance();
    Package("Lua/Game.lua", "return 'packaged'");
    Package("Lua/Binding/Beat.lua", "return 'beat'");
    EXPECT_EQ(files.FindFile("Game"), "Lua/Game.lua");
    EXPECT_EQ(files.FindFile("Game.lua"), "Lua/Game.lua");
    // Beat is not directly under Lua, so the second search path supplies it.
    EXPECT_EQ(files.FindFile("Beat"), "Lua/Binding/Beat.lua");
    // An empty name gives an empty result, which is different from the absent result for a name
    // that is not found.
    EXPECT_EQ(files.FindFile(""), "");
    EXPECT_FALSE(files.FindFile("Missing"));
    EXPECT_EQ(files.ReadFile("Game"), "return 'packaged'");
    Data("Lua/Game.lua", "return 'patched'");
    // The source is chosen anew at each read, so a patch written after the first read takes effect
    // without a reset.
    EXPECT_EQ(files.ReadFile("Game"), "return 'patched'");
    // Absolute names come back with the extension and are tested only when read.
    EXPECT_EQ(files.FindFile("/no/such/mod"), "/no/such/mod.lua");
    EXPECT_FALSE(files.ReadFile("/no/such/mod"));
    WriteFile(tmp / "abs/mod.lua", "return 1");
    EXPECT_EQ(files.ReadFile((tmp / "abs/mod").string()), "return 1");
    Lua::SearchPaths::Clear();
}

}  // namespace
