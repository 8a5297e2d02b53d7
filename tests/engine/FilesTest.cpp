// The engine's file helpers: MD5 digests, whole-file reads and crash-safe replacement of files.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/util/Md5.h"
#include "engine/util/SafeFile.h"
#include "engine/util/WholeFile.h"
#include "support/TempDir.h"

using Engine::Md5;
using Engine::SafeFile;
using TestSupport::ReadFile;
using TestSupport::TempDir;
using TestSupport::WriteFile;
namespace fs = std::filesystem;

TEST(Md5, KnownDigestsInBothCasesAndInPieces) {
    EXPECT_EQ(Md5::Of(std::string_view("abc"), Md5::Case::Upper), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(Md5::Of(std::string_view("abc"), Md5::Case::Lower), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Md5::Of(std::string_view(""), Md5::Case::Lower), "d41d8cd98f00b204e9800998ecf8427e");
    // The explicit lengths matter: a view made from the bare literal would stop at the zero byte
    // and digest only "a".
    EXPECT_EQ(Md5::Of(std::string_view("a\0b", 3), Md5::Case::Lower), Md5().Update("a").Update(std::string_view("\0b", 2)).FinalHex(Md5::Case::Lower));

    // More than one read block, fed in uneven pieces, from a stream's position, and from a file.
    std::string big(Md5::kBlockSize * 2 + 17, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 + i / 7);
    const std::string whole = Md5::Of(big, Md5::Case::Upper);
    Md5 pieces;
    for (size_t at = 0; at < big.size(); at += 4093) pieces.Update(std::string_view(big).substr(at, 4093));
    EXPECT_EQ(pieces.FinalHex(Md5::Case::Upper), whole);
    // FinalHex resets the object, so a second call digests nothing and gives the empty input's
    // value.
    EXPECT_EQ(pieces.FinalHex(Md5::Case::Upper), Md5::Of(std::string_view(""), Md5::Case::Upper)) << "starts again";
    std::istringstream in("xx" + big);
    // Moves past the "xx"; the digest must cover only what follows the stream's current position.
    in.ignore(2);
    EXPECT_EQ(Md5::Of(in, Md5::Case::Upper), whole);
    TempDir tmp;
    WriteFile(tmp / "big.bin", big);
    EXPECT_EQ(Md5::OfFile((tmp / "big.bin").string(), Md5::Case::Upper), whole);
    try {
        Md5::OfFile((tmp / "missing").string(), Md5::Case::Upper);
        ADD_FAILURE() << "a missing file has no digest";
    } catch (const std::runtime_error& e) {
        // The message has to name the path, or a failed digest could not be traced to its file.
        EXPECT_NE(std::string(e.what()).find((tmp / "missing").string()), std::string::npos);
    }
}

TEST(Md5, SameDigestIgnoresOnlyTheCaseOfLetters) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // The comparison is on text alone: mixed case matches, a shorter string does not, and two
    // empty strings count as the same although neither is a digest.
    for (const Case& c : {Case{"900150983cd24fb0d6963f7d28e17f72", "900150983CD24FB0D6963F7D28E17F72", true},
                          Case{"900150983cD24fb0D6963F7D28E17F72", "900150983cd24fb0d6963f7d28e17f72", true},
                          Case{"900150983cd24fb0d6963f7d28e17f72", "900150983cd24fb0d6963f7d28e17f73", false},
                          Case{"900150983cd24fb0d6963f7d28e17f72", "900150983cd24fb0d6963f7d28e17f7", false},
                          Case{"", "", true}, Case{"", "d41d8cd98f00b204e9800998ecf8427e", false}}) {
        EXPECT_EQ(Md5::SameDigest(c.a, c.b), c.same) << c.a << " / " << c.b;
    }
}

namespace {

// The names in a folder, sorted: a temporary file left behind shows here whatever it is called.
std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(SafeFile, ReplacesTheTargetAndLeavesNoTemporary) {
    TempDir tmp;
    const fs::path target = tmp / "version.txt";
    WriteFile(target, "old content");
    SafeFile::WriteAllText(target, "12");
    EXPECT_EQ(ReadFile(target), "12");
    EXPECT_EQ(NamesIn(tmp.path()), std::vector<std::string>{"version.txt"});
    // A folder in the way of the rename: the write fails and the old target stays whole.
    const fs::path blocked = tmp / "blocked.txt";
    fs::create_directories(blocked / "inside");
    EXPECT_THROW(SafeFile::WriteAllText(blocked, "x"), std::runtime_error);
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
    EXPECT_EQ(NamesIn(tmp.path()), (std::vector<std::string>{"blocked.txt", "version.txt"}));
}

TEST(SafeFile, PiecesReachTheTargetOnlyOnCommitAndAFailureLeavesNothingBehind) {
    TempDir tmp;
    const fs::path target = tmp / "entry.lua";
    WriteFile(target, "old");
    {
        SafeFile file(target);
        file.Write("new ", 4);
        file.Write("text", 4);
        EXPECT_EQ(ReadFile(target), "old") << "not before the commit";
        file.Commit();
    }
    EXPECT_EQ(ReadFile(target), "new text");
    {
        SafeFile abandoned(target);  // an error or a stopped job before the commit
        abandoned.Write("half", 4);
    }
    EXPECT_EQ(ReadFile(target), "new text");
    EXPECT_EQ(NamesIn(tmp.path()), std::vector<std::string>{"entry.lua"});

    // A write that fails half way (the file size limit): the error names the file, the target stays.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    try {
        SafeFile::WriteAllText(target, std::string(4096, 'z'));
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(target), "new text");
    EXPECT_EQ(NamesIn(tmp.path()), std::vector<std::string>{"entry.lua"});
    EXPECT_THROW(SafeFile(tmp / "no/such/folder/file"), std::runtime_error);
}

// Only regular files are read: a folder or a pipe in the way reads as nothing at once, never as a
// buffer sized from a seek (a folder's end lies near 2^63 on some file systems) or a wait for a writer.
TEST(WholeFile, ReadsRegularFilesOnly) {
    TempDir tmp;
    const std::string binary("a\0b\xff\n", 5);
    WriteFile(tmp / "file.bin", binary);
    WriteFile(tmp / "empty", "");
    fs::create_directories(tmp / "folder/inside");
    ASSERT_EQ(mkfifo((tmp / "pipe").c_str(), 0600), 0);
    fs::create_symlink(tmp / "file.bin", tmp / "link-to-file");
    fs::create_directory_symlink(tmp / "folder", tmp / "link-to-folder");
    struct Case {
        const char* name;
        std::optional<std::string> want;
    } cases[] = {{"file.bin", binary}, {"empty", ""},          {"link-to-file", binary}, {"folder", std::nullopt},
                 {"pipe", std::nullopt}, {"link-to-folder", std::nullopt}, {"missing", std::nullopt}};
    for (auto& c : cases) {
        EXPECT_EQ(Engine::ReadWholeFile<std::string>(tmp / c.name), c.want) << c.name;
        auto bytes = Engine::ReadWholeFile<std::vector<uint8_t>>(tmp / c.name);
        EXPECT_EQ(bytes.has_value(), c.want.has_value()) << c.name;
        if (bytes && c.want) {
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), *c.want) << c.name;
        }
    }
}

// A file named like the writer's temporary file (an unpacked archive may hold any name) is neither
// truncated nor renamed over the target.
TEST(SafeFile, AFileNamedLikeTheTemporaryOneIsLeftAlone) {
    TempDir tmp;
    const fs::path target = tmp / "version.txt";
    WriteFile(target, "6");
    WriteFile(tmp / "version.txt.~tmp", "an entry of its own");
    SafeFile::WriteAllText(target, "7");
    EXPECT_EQ(ReadFile(target), "7");
    EXPECT_EQ(ReadFile(tmp / "version.txt.~tmp"), "an entry of its own");
    EXPECT_EQ(NamesIn(tmp.path()), (std::vector<std::string>{"version.txt", "version.txt.~tmp"}));
}
