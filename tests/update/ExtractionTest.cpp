// Unpacking patch archives: files, progress, replacement, refusal of entries that leave the folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/TempDir.h"
#include "update/LuaUnzipHelper.h"
#include "update/ZipFixture.h"

using namespace HostFramework;
using TestSupport::ReadFile;
using TestSupport::TempDir;
using TestSupport::WriteFile;
using TestSupport::ZipEntry;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> FilesBelow(const fs::path& root) {
    std::vector<std::string> out;
    if (!fs::exists(root)) return out;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (!e.is_directory()) out.push_back(fs::relative(e.path(), root).generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(Extraction, WritesFilesReplacesOldOnesAndReportsEveryEntryFromAStream) {
    TempDir tmp;
    const fs::path zip = tmp / "p.zip";
    std::string big(300000, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7919 % 251);  // spans many copy blocks
    TestSupport::BuildZip(zip, {{"lua/main.lua", "print(1)"}, {"res/", ""}, {"res/big.bin", big}, {"top.txt", "new"}});
    const fs::path root = tmp / "data";
    WriteFile(root / "top.txt", std::string(5000, 'o'));  // longer than the new content

    std::vector<float> progress;
    std::ifstream in(zip, std::ios::binary);
    in.seekg(100);  // the archive is read from its start whatever the stream's position
    LuaUnzipHelper::StartUnzipJobSync(in, root.string(), [&](float p) { progress.push_back(p); });

    EXPECT_THAT(progress, testing::ElementsAre(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_THAT(FilesBelow(root), testing::ElementsAre("lua/main.lua", "res/big.bin", "top.txt"));
    EXPECT_EQ(ReadFile(root / "lua/main.lua"), "print(1)");
    EXPECT_EQ(ReadFile(root / "res/big.bin"), big);
    EXPECT_EQ(ReadFile(root / "top.txt"), "new");
}

TEST(Extraction, EmptyArchiveWritesNothingAndReportsNothing) {
    TempDir tmp;
    TestSupport::BuildZip(tmp / "e.zip", {});
    std::string bytes = ReadFile(tmp / "e.zip");
    int calls = 0;
    LuaUnzipHelper::StartUnzipJobSync(std::string_view(bytes), (tmp / "out").string(), [&](float) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(FilesBelow(tmp / "out").empty());
}

TEST(Extraction, Utf8NamesWithoutTheFlagKeepTheirBytes) {
    TempDir tmp;
    const std::string name = "lua/\xe6\x96\x87\xe5\xad\x97.txt";
    TestSupport::BuildZip(tmp / "u.zip", {{name, "x", false, true}});
    std::string bytes = ReadFile(tmp / "u.zip");
    LuaUnzipHelper::StartUnzipJobSync(std::string_view(bytes), (tmp / "out").string(), nullptr);
    EXPECT_EQ(ReadFile(tmp / "out" / name), "x");
}

TEST(Extraction, EntriesLeavingTheFolderFailTheArchiveAndWriteNothingOutside) {
    struct Case {
        const char* what;
        ZipEntry entry;
        const char* reason;
    };
    const Case cases[] = {
        {"parent", {"../evil.txt", "bad"}, "\"..\""},
        {"nested parent", {"lua/../../evil.txt", "bad"}, "\"..\""},
        {"rooted", {"/tmp-evil/evil.txt", "bad"}, "rooted"},
        {"symlink", {"link", "../evil.txt", true}, "symbolic link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        const fs::path root = tmp / "data";
        TestSupport::BuildZip(tmp / "bad.zip", {{"ok.txt", "fine"}, c.entry, {"after.txt", "late"}});
        std::string bytes = ReadFile(tmp / "bad.zip");
        std::vector<float> progress;
        try {
            LuaUnzipHelper::StartUnzipJobSync(std::string_view(bytes), root.string(),
                                              [&](float p) { progress.push_back(p); });
            ADD_FAILURE() << "extraction succeeded";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), testing::HasSubstr(c.reason));
        }
        EXPECT_THAT(FilesBelow(tmp.path()), testing::ElementsAre("bad.zip", "data/ok.txt"));
        EXPECT_THAT(progress, testing::ElementsAre(1.0f / 3));
    }
}

TEST(Extraction, ALinkedFolderInsideTheRootCannotCarryAWriteOutside) {
    TempDir tmp;
    const fs::path root = tmp / "data";
    fs::create_directories(root);
    fs::create_directories(tmp / "elsewhere");
    fs::create_directory_symlink(tmp / "elsewhere", root / "lua");
    TestSupport::BuildZip(tmp / "p.zip", {{"lua/x.lua", "bad"}});
    std::string bytes = ReadFile(tmp / "p.zip");
    EXPECT_THROW(LuaUnzipHelper::StartUnzipJobSync(std::string_view(bytes), root.string(), nullptr), std::runtime_error);
    EXPECT_TRUE(fs::is_empty(tmp / "elsewhere"));
}

TEST(Extraction, DamagedArchiveFails) {
    TempDir tmp;
    TestSupport::BuildZip(tmp / "p.zip", {{"a.txt", std::string(1000, 'a')}});
    std::string bytes = ReadFile(tmp / "p.zip");
    std::string cut = bytes.substr(0, bytes.size() / 2);
    EXPECT_THROW(LuaUnzipHelper::StartUnzipJobSync(std::string_view(cut), (tmp / "out").string(), nullptr),
                 std::runtime_error);
    std::string garbage(2000, 'x');
    EXPECT_THROW(LuaUnzipHelper::StartUnzipJobSync(std::string_view(garbage), (tmp / "out").string(), nullptr),
                 std::runtime_error);
}
