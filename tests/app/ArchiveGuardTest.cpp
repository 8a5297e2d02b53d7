// The one test of archive entry names and kinds that every unpacker uses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "app/ArchiveGuard.h"
#include "support/TempDir.h"

using HostFramework::ArchiveGuard;
using testing::ElementsAre;
namespace fs = std::filesystem;

// Names are split at slashes, and empty and "." pieces are dropped, so "./a//b/./c.txt" gives
// three components. Dots inside a longer name are ordinary characters.
TEST(ArchiveGuard, KeepsNamesBelowTheFolderAsComponents) {
    EXPECT_THAT(ArchiveGuard::Components("lua/main.lua"), ElementsAre("lua", "main.lua"));
    EXPECT_THAT(ArchiveGuard::Components("./a//b/./c.txt"), ElementsAre("a", "b", "c.txt"));
    EXPECT_THAT(ArchiveGuard::Components("a..b/..c/d.."), ElementsAre("a..b", "..c", "d.."));  // components, not text
    EXPECT_THAT(ArchiveGuard::Components("ab:c/C:"), ElementsAre("ab:c", "C:"));                // a colon later is a name
    EXPECT_TRUE(ArchiveGuard::Components("res/").empty());                                       // folder entry
    EXPECT_THAT(ArchiveGuard::Components("f.txt", S_IFREG | 0644), ElementsAre("f.txt"));
    EXPECT_TRUE(ArchiveGuard::Components("dir/", S_IFDIR | 0755).empty());
}

// Nothing is resolved before it is judged: "a/.." would end up in the folder itself and is refused
// all the same.
TEST(ArchiveGuard, RefusesNamesAndKindsThatCouldLeaveTheFolder) {
    struct Case {
        const char* name;
        unsigned mode;
        const char* why;
    };
    // Mode 0 gives no kind, so those rows can fail only by their name. The last three have
    // harmless names and must fail by their mode.
    const Case cases[] = {
        {"", 0, "empty"},
        {"/etc/passwd", 0, "rooted"},
        {"../x", 0, "\"..\""},
        {"a/../../x", 0, "\"..\""},
        {"a/..", 0, "\"..\""},
        {"../", 0, "\"..\""},
        {"..\\..\\..\\escape.txt", 0, "backslash"},
        {"a\\b", 0, "backslash"},
        {"C:/x", 0, "drive letter"},
        {"z:x", 0, "drive letter"},
        {"link", S_IFLNK | 0777, "symbolic link"},
        {"fifo", S_IFIFO | 0644, "plain file"},
        {"dev", S_IFCHR | 0644, "plain file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ArchiveGuard::Components(c.name, c.mode);
            // Reached only when no exception was thrown. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), testing::HasSubstr("Unzip refused entry"));
            EXPECT_THAT(e.what(), testing::HasSubstr(c.why));
        }
    }
}

TEST(ArchiveGuard, PrepareTargetMakesFoldersButNeverPassesALink) {
    TestSupport::TempDir tmp;
    const fs::path root = tmp / "root";
    fs::create_directories(root);
    EXPECT_EQ(ArchiveGuard::PrepareTarget(root, {"a", "b", "c.txt"}, "a/b/c.txt"), root / "a/b/c.txt");
    EXPECT_TRUE(fs::is_directory(root / "a/b"));
    fs::create_directories(tmp / "outside");
    // The link leads to a real folder, so creating "l/d" without a check would follow it and make
    // "d" outside the root.
    fs::create_directory_symlink(tmp / "outside", root / "l");
    EXPECT_THROW(ArchiveGuard::PrepareTarget(root, {"l", "d", "x"}, "l/d/x"), std::runtime_error);
    // Shows that the link was refused before any folder was made, not after.
    EXPECT_TRUE(fs::is_empty(tmp / "outside"));
}
