#include <gtest/gtest.h>

#include <filesystem>

#include "app/FileUtils.h"
#include "engine/core/Log.h"
#include "support/TempDir.h"

using namespace HostFramework;
using TestSupport::ReadFile;
using TestSupport::TempDir;
using TestSupport::WriteFile;
namespace fs = std::filesystem;

namespace {

// Takes away the write bits of owner, group and others and leaves the remaining bits alone.
void MakeReadOnly(const fs::path& p) {
    fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
}

// A tree with a file and a folder outside it that links inside point at.
struct LinkedTree {
    // Comes first because the two paths below are built from it during initialisation.
    TempDir dir;
    fs::path tree = dir / "tree";
    fs::path outside = dir / "outside";
    LinkedTree() {
        WriteFile(tree / "a.txt", "A");
        WriteFile(tree / "sub/b.txt", "B");
        WriteFile(tree / "sub/deeper/c.bin", "C");
        WriteFile(outside / "secret.txt", "S");
        WriteFile(outside / "more/x.txt", "X");
        // The links are made after the files, since creating a link does not create the folder it
        // goes into.
        fs::create_directory_symlink(outside, tree / "linkdir");
        fs::create_symlink(outside / "secret.txt", tree / "sub/linkfile.txt");
    }
};

}  // namespace

TEST(FileUtilsTest, DeleteFileCases) {
    TempDir dir;
    Engine::LogCapture log;
    EXPECT_TRUE(FileUtils::DeleteFile((dir / "missing").string()));
    EXPECT_TRUE(log.Entries().empty()) << "a missing file is no failure";

    auto ro = dir / "ro.txt";
    WriteFile(ro, "x");
    MakeReadOnly(ro);
    EXPECT_TRUE(FileUtils::DeleteFile(ro.string()));
    EXPECT_FALSE(fs::exists(ro));

    fs::create_directory(dir / "folder");
    // The folder is empty, so a plain filesystem remove would have deleted it. The false result
    // shows that DeleteFile refuses folders.
    EXPECT_FALSE(FileUtils::DeleteFile((dir / "folder").string()));
    EXPECT_TRUE(log.Contains("delete file error: "));
}

TEST(FileUtilsTest, CopyAndMoveReplaceReadOnlyDestinations) {
    TempDir dir;
    WriteFile(dir / "src.txt", "new");
    WriteFile(dir / "dst.txt", "old");
    MakeReadOnly(dir / "dst.txt");
    EXPECT_TRUE(FileUtils::CopyFile((dir / "src.txt").string(), (dir / "dst.txt").string()));
    EXPECT_EQ(ReadFile(dir / "dst.txt"), "new");

    WriteFile(dir / "moved.txt", "older");
    MakeReadOnly(dir / "moved.txt");
    // The earlier copy left src.txt in place, so it can serve as the source again; this time it
    // must be gone afterwards.
    EXPECT_TRUE(FileUtils::MoveFile((dir / "src.txt").string(), (dir / "moved.txt").string()));
    EXPECT_EQ(ReadFile(dir / "moved.txt"), "new");
    EXPECT_FALSE(fs::exists(dir / "src.txt"));

    Engine::LogCapture log;
    EXPECT_FALSE(FileUtils::CopyFile((dir / "nope").string(), (dir / "x").string()));
    EXPECT_TRUE(log.Contains("copy file ioException: "));
    EXPECT_FALSE(FileUtils::MoveFile((dir / "nope").string(), (dir / "x").string()));
    EXPECT_TRUE(log.Contains("move file ioException: "));
}

TEST(FileUtilsTest, DeleteFolderRemovesTheTreeButNothingALinkPointsAt) {
    LinkedTree t;
    EXPECT_TRUE(FileUtils::DeleteFolder(t.tree.string()));
    // symlink_status does not follow links, so even a dangling link left at this path would count
    // as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(t.tree)));
    EXPECT_EQ(ReadFile(t.outside / "secret.txt"), "S");
    EXPECT_EQ(ReadFile(t.outside / "more/x.txt"), "X");

    Engine::LogCapture log;
    // The tree is already gone. A missing folder counts as a failure here, whereas DeleteFile
    // treats a missing file as success.
    EXPECT_FALSE(FileUtils::DeleteFolder(t.tree.string()));
    EXPECT_TRUE(log.Contains("delete directory error: "));
}

TEST(FileUtilsTest, CopyDirectoryCopiesTheTreeAndLinksAsLinks) {
    LinkedTree t;
    auto dst = t.dir / "copy";
    EXPECT_TRUE(FileUtils::CopyDirectory(t.tree.string(), dst.string()));
    EXPECT_EQ(ReadFile(dst / "a.txt"), "A");
    EXPECT_EQ(ReadFile(dst / "sub/deeper/c.bin"), "C");
    // Stops the test if this is no link, because read_symlink below throws for anything else.
    ASSERT_TRUE(fs::is_symlink(dst / "linkdir"));
    EXPECT_TRUE(fs::is_symlink(dst / "sub/linkfile.txt"));
    // The copied link holds the same target as the first one, so both lead to one folder outside
    // the tree.
    EXPECT_EQ(fs::read_symlink(dst / "linkdir"), t.outside);

    // Replacing the linked folder in the copy must not touch the original outside the tree.
    EXPECT_TRUE(FileUtils::DeleteFolder(dst.string()));
    EXPECT_TRUE(fs::exists(t.outside / "more/x.txt"));

    Engine::LogCapture log;
    EXPECT_FALSE(FileUtils::CopyDirectory((t.dir / "missing").string(), (t.dir / "c2").string()));
    EXPECT_TRUE(log.Contains("copy directory error: "));
}

TEST(FileUtilsTest, GetFilesCountMatchesPatternsAndStaysInTheTree) {
    LinkedTree t;
    // Following linkdir would add secret.txt and more/x.txt and give 6.
    EXPECT_EQ(FileUtils::GetFilesCount(t.tree.string()), 4) << "a.txt, b.txt, c.bin and the file link";
    // The file link counts under its own name, linkfile.txt, next to a.txt and b.txt.
    EXPECT_EQ(FileUtils::GetFilesCount(t.tree.string(), "*.txt"), 3);
    EXPECT_EQ(FileUtils::GetFilesCount(t.tree.string(), "?.bin"), 1);
    EXPECT_THROW(FileUtils::GetFilesCount((t.dir / "missing").string()), fs::filesystem_error);
}

TEST(FileUtilsTest, ReCreateDirectoryLeavesAnEmptyFolder) {
    LinkedTree t;
    FileUtils::ReCreateDirectory(t.tree.string());
    EXPECT_TRUE(fs::is_directory(t.tree));
    EXPECT_TRUE(fs::is_empty(t.tree));
    // The tree held links to this folder when it was emptied, so clearing it must remove the links
    // and not their targets.
    EXPECT_TRUE(fs::exists(t.outside / "secret.txt"));
}
