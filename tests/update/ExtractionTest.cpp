// Unpacking patch archives: files, progress, replacement, refusal of entries that leave the folder,
// and the job forms ending at once when the shell quits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>

#include "app/AppFacade.h"
#include "app/AppSettings.h"
#include "app/ArchiveExtractor.h"
#include "app/ThreadJob.h"
#include "app/ThreadManager.h"
#include "engine/core/App.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "support/PollUntil.h"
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

// Builds small archives, unpacks them with StartUnzipJobSync and compares what lies on disk
// afterwards. This helper does the comparing: it lists the files below a folder as sorted relative
// paths with forward slashes, leaves out folders, and gives an empty list if the root does not
// exist. Running it over the whole temporary folder also shows files written beside the target.
// Archives are passed as an open stream or as a view of bytes that the test keeps alive during the
// call, and a refused one is reported by std::runtime_error.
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
    // The values repeat only every 251 bytes, so a block copied to the wrong place would show in
    // the comparison.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7919 % 251);  // spans many copy blocks
    TestSupport::BuildZip(zip, {{"lua/main.lua", "print(1)"}, {"res/", ""}, {"res/big.bin", big}, {"top.txt", "new"}});
    const fs::path root = tmp / "data";
    // If the old file were overwritten without being cut, 4997 of its bytes would remain behind
    // "new".
    WriteFile(root / "top.txt", std::string(5000, 'o'));  // longer than the new content

    std::vector<float> progress;
    // Binary mode keeps the archive's bytes from being changed as line ends.
    std::ifstream in(zip, std::ios::binary);
    in.seekg(100);  // the archive is read from its start whatever the stream's position
    LuaUnzipHelper::StartUnzipJobSync(in, root.string(), [&](float p) { progress.push_back(p); });

    // Four entries give steps of a quarter. The folder entry "res/" counts as one of them,
    // although the list of files below does not show it.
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
    // With no entries there is no share to report, so not even a final 1.0 is sent.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(FilesBelow(tmp / "out").empty());
}

TEST(Extraction, Utf8NamesWithoutTheFlagKeepTheirBytes) {
    TempDir tmp;
    // Six bytes that form two UTF-8 characters. Converting them through another code page would
    // give a different file name, and the read below would fail.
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
    // Each case pairs a bad entry with a part of the error text it must cause.
    // "lua/../../evil.txt" goes down one folder and up two, so it ends above the root. Backslashes
    // are refused even where the path would stay inside, since Windows takes them as separators.
    // "c:evil.txt" has no slash, yet on Windows it means the current folder of that drive. For the
    // link, the content is its target.
    const Case cases[] = {
        {"parent", {"../evil.txt", "bad"}, "\"..\""},
        {"nested parent", {"lua/../../evil.txt", "bad"}, "\"..\""},
        {"rooted", {"/rooted-evil/evil.txt", "bad"}, "rooted"},
        {"symlink", {"link", "../evil.txt", true}, "symbolic link"},
        {"backslash parents", {"..\\..\\..\\escape.txt", "bad"}, "backslash"},
        {"backslash inside", {"lua\\evil.txt", "bad"}, "backslash"},
        {"drive letter", {"C:/evil.txt", "bad"}, "drive letter"},
        {"drive relative", {"c:evil.txt", "bad"}, "drive letter"},
        {"parent folder entry", {"../up/", ""}, "\"..\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        const fs::path root = tmp / "data";
        // The bad entry stands between two good ones, so neither its being first nor its being
        // last can decide the result.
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
        // Judged before the first write: the entry before the bad one is not installed either.
        EXPECT_THAT(FilesBelow(tmp.path()), testing::ElementsAre("bad.zip"));
        // Progress counts installed entries, and a refused archive has none.
        EXPECT_THAT(progress, testing::IsEmpty());
    }
}

TEST(Extraction, ALinkedFolderInsideTheRootCannotCarryAWriteOutside) {
    TempDir tmp;
    const fs::path root = tmp / "data";
    fs::create_directories(root);
    fs::create_directories(tmp / "elsewhere");
    // The entry's name "lua/x.lua" is harmless in itself. Only the folder on disk leads away from
    // the root, so judging names alone would let this write through.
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
    // A ZIP file keeps its central directory at the end, so the first half has lost the list of
    // entries.
    std::string cut = bytes.substr(0, bytes.size() / 2);
    EXPECT_THROW(LuaUnzipHelper::StartUnzipJobSync(std::string_view(cut), (tmp / "out").string(), nullptr),
                 std::runtime_error);
    // Bytes without any ZIP signature must fail too, and not pass as an archive with no entries.
    std::string garbage(2000, 'x');
    EXPECT_THROW(LuaUnzipHelper::StartUnzipJobSync(std::string_view(garbage), (tmp / "out").string(), nullptr),
                 std::runtime_error);
}

// The folder cannot be made (its parent is a file): the call fails and holds on to nothing, from
// bytes and from a stream alike (the sanitizer build sees what would stay allocated).
TEST(Extraction, AReleaseFolderThatCannotBeMadeFailsAndKeepsNothing) {
    TempDir tmp;
    TestSupport::BuildZip(tmp / "p.zip", {{"a.txt", "a"}});
    const std::string bytes = ReadFile(tmp / "p.zip");
    WriteFile(tmp / "file", "");
    const std::string root = (tmp / "file/out").string();
    EXPECT_THROW(LuaUnzipHelper::StartUnzipJobSync(std::string_view(bytes), root, nullptr), std::runtime_error);
    std::istringstream in(bytes, std::ios::binary);
    EXPECT_THROW(LuaUnzipHelper::StartUnzipJobSync(in, root, nullptr), std::runtime_error);
}

TEST(Extraction, AnEntryNamedLikeATemporaryFileIsInstalledAndNoTemporaryFileStays) {
    TempDir tmp;
    // Names that a temporary file might have. If one were written beside its target under such a
    // name, it could overwrite an entry that is already installed.
    TestSupport::BuildZip(tmp / "t.zip", {{"t.txt.~tmp", "its own file"}, {"t.txt", "main"}, {"entry-000000", "x"}});
    std::string bytes = ReadFile(tmp / "t.zip");
    LuaUnzipHelper::StartUnzipJobSync(std::string_view(bytes), (tmp / "data").string(), nullptr);
    EXPECT_EQ(ReadFile(tmp / "data/t.txt.~tmp"), "its own file");
    EXPECT_EQ(ReadFile(tmp / "data/t.txt"), "main");
    // Lists everything below the temporary folder, so leftovers next to "data" would be found as
    // well.
    EXPECT_THAT(FilesBelow(tmp.path()), testing::ElementsAre("data/entry-000000", "data/t.txt", "data/t.txt.~tmp", "t.zip"));
}

TEST(Extraction, StaleTemporaryFilesOfAStoppedRunAreCleared) {
    TempDir tmp;
    // The working folder lies beside the target and is named after it with ".~unzip" added. A file
    // in it stands for a run that was stopped halfway.
    WriteFile(tmp / "data.~unzip/entry-abcdef", std::string(100, 's'));
    TestSupport::BuildZip(tmp / "t.zip", {{"a.txt", "a"}});
    std::string bytes = ReadFile(tmp / "t.zip");
    // The trailing slash is deliberate: "data/" must lead to the same working folder as "data",
    // not to one inside the target.
    LuaUnzipHelper::StartUnzipJobSync(std::string_view(bytes), (tmp / "data/").string(), nullptr);
    EXPECT_THAT(FilesBelow(tmp.path()), testing::ElementsAre("data/a.txt", "t.zip"));
}

TEST(Extraction, DeclaredOrRealSizesBeyondTheLimitRefuseTheArchive) {
    TempDir tmp;
    // Entries declaring nearly 4 GiB each: together past the limit, refused before any write.
    std::vector<ZipEntry> entries;
    const auto bombEntries = AppSettings::UnpackedMaxBytes / 0xFFFFFFF0LL + 1;
    for (long long i = 0; i < bombEntries; ++i) entries.push_back({"z" + std::to_string(i) + ".bin", std::string(1000, '\0')});
    TestSupport::BuildZip(tmp / "bomb.zip", entries);
    std::string bomb = ReadFile(tmp / "bomb.zip");
    for (int i = 0; i < static_cast<int>(bombEntries); ++i) TestSupport::SetDeclaredSize(bomb, i, 0xFFFFFFF0u);
    try {
        LuaUnzipHelper::StartUnzipJobSync(std::string_view(bomb), (tmp / "data").string(), nullptr);
        ADD_FAILURE() << "extraction succeeded";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("limit"));
    }
    EXPECT_THAT(FilesBelow(tmp.path()), testing::ElementsAre("bomb.zip"));

    // An entry that holds more than it declares is stopped while it is written.
    TestSupport::BuildZip(tmp / "lie.zip", {{"lie.bin", std::string(100000, 'l')}});
    std::string lie = ReadFile(tmp / "lie.zip");
    TestSupport::SetDeclaredSize(lie, 0, 10);
    EXPECT_THROW(LuaUnzipHelper::StartUnzipJobSync(std::string_view(lie), (tmp / "data").string(), nullptr),
                 std::runtime_error);
    EXPECT_FALSE(fs::exists(tmp / "data/lie.bin"));
    EXPECT_FALSE(fs::exists(tmp / "data.~unzip"));
}

TEST(Extraction, AFileAndAFolderOfOnePathRefuseTheArchiveBeforeAnyWrite) {
    struct Case {
        const char* what;
        std::vector<std::string> installed;  // files there before, each holding "old"
        std::vector<ZipEntry> entries;
        const char* reason;
    };
    const Case cases[] = {
        {"file, then a file below it", {}, {{"a.txt", "A"}, {"res/adv/conf", "f"}, {"res/adv/conf/y", "y"}}, "also holds a file"},
        {"file below, then the file", {}, {{"a.txt", "A"}, {"res/adv/conf/y", "y"}, {"res/adv/conf", "f"}}, "below it"},
        {"an installed folder where a file goes", {"res/adv/conf/old.txt"}, {{"a.txt", "A"}, {"res/adv/conf", "f"}}, "installed folder"},
        {"an installed file where a folder goes", {"res/adv"}, {{"a.txt", "A"}, {"res/adv/conf/y", "y"}}, "installed file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        const fs::path root = tmp / "data";
        for (const auto& f : c.installed) WriteFile(root / f, "old");
        TestSupport::BuildZip(tmp / "p.zip", c.entries);
        const std::string bytes = ReadFile(tmp / "p.zip");
        std::vector<float> progress;
        try {
            LuaUnzipHelper::StartUnzipJobSync(std::string_view(bytes), root.string(), [&](float p) { progress.push_back(p); });
            ADD_FAILURE() << "extraction succeeded";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), testing::HasSubstr("Unzip refused entry"));
            EXPECT_THAT(e.what(), testing::HasSubstr(c.reason));
        }
        std::vector<std::string> expected{"p.zip"};
        for (const auto& f : c.installed) expected.push_back("data/" + f);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FilesBelow(tmp.path()), expected) << "the tree is as it was";
        for (const auto& f : c.installed) EXPECT_EQ(ReadFile(root / f), "old");
        EXPECT_THAT(progress, testing::IsEmpty());
    }
}

// An entry without a name makes nothing, as a folder entry, and the rest of the archive installs.
TEST(Extraction, AnEntryWithAnEmptyNameIsSkippedAndCounted) {
    TempDir tmp;
    TestSupport::BuildZip(tmp / "p.zip", {{"a.txt", "A"}, {"", "nameless"}, {"b/c.txt", "C"}});
    const std::string bytes = ReadFile(tmp / "p.zip");
    std::vector<float> progress;
    LuaUnzipHelper::StartUnzipJobSync(std::string_view(bytes), (tmp / "data").string(), [&](float p) { progress.push_back(p); });
    EXPECT_THAT(progress, testing::ElementsAre(1.0f / 3, 2.0f / 3, 1.0f));
    EXPECT_THAT(FilesBelow(tmp.path()), testing::ElementsAre("data/a.txt", "data/b/c.txt", "p.zip"));
}

namespace {

// A file system of a given size cannot be mounted without rights: the free space the unpacker
// reads comes from the test instead.
class FreeSpace {
public:
    explicit FreeSpace(uintmax_t available) {
        ArchiveExtractor::spaceReading = [available](const fs::path&, std::error_code& ec) {
            ec.clear();
            return fs::space_info{available * 2, available, available};
        };
    }
    ~FreeSpace() { ArchiveExtractor::spaceReading = nullptr; }
};

constexpr size_t MiB = 1 << 20;

std::string Noise(size_t n, uint32_t seed = 12345) {
    std::string s(n, '\0');
    uint32_t x = seed;
    for (auto& c : s) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

}  // namespace

// Each file is staged whole before it replaces the old one, whose blocks are then free again: what
// the install needs at once is the net growth so far plus the file being staged.
TEST(Extraction, TheFreeSpaceCheckCountsWhatTheReplacementHoldsAtOnce) {
    struct Case {
        const char* what;
        size_t installed;  // files "f<i>.bin" there before, of `size` bytes each
        size_t files;      // files "f<i>.bin" in the archive
        size_t size;
        bool fits;
    };
    const Case cases[] = {
        {"five 1 MiB files replacing five", 5, 5, 1 * MiB, true},
        {"five new 1 MiB files", 0, 5, 1 * MiB, false},
        {"two replaced and three new", 2, 5, 1 * MiB, true},
        {"two replaced and four new", 2, 6, 1 * MiB, false},
        {"a 4 MiB file replacing one: staged whole first", 1, 1, 4 * MiB, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        const fs::path root = tmp / "data";
        for (size_t i = 0; i < c.installed; ++i) WriteFile(root / ("f" + std::to_string(i) + ".bin"), Noise(c.size, 1));
        std::vector<ZipEntry> entries;
        for (size_t i = 0; i < c.files; ++i) entries.push_back({"f" + std::to_string(i) + ".bin", Noise(c.size, 2)});
        TestSupport::BuildZip(tmp / "p.zip", entries);
        const std::string bytes = ReadFile(tmp / "p.zip");
        FreeSpace space(3 * MiB + 100 * 1024);
        if (c.fits) {
            EXPECT_NO_THROW(LuaUnzipHelper::StartUnzipJobSync(std::string_view(bytes), root.string(), nullptr));
            for (size_t i = 0; i < c.files; ++i) EXPECT_TRUE(ReadFile(root / ("f" + std::to_string(i) + ".bin")) == entries[i].data) << i;
        } else {
            try {
                LuaUnzipHelper::StartUnzipJobSync(std::string_view(bytes), root.string(), nullptr);
                ADD_FAILURE() << "extraction succeeded";
            } catch (const std::runtime_error& e) {
                EXPECT_THAT(e.what(), testing::HasSubstr("bytes free"));
            }
            for (size_t i = 0; i < c.installed; ++i) EXPECT_TRUE(ReadFile(root / ("f" + std::to_string(i) + ".bin")) == Noise(c.size, 1)) << i;
            EXPECT_EQ(FilesBelow(root).size(), c.installed) << "nothing written";
        }
    }
}

// A live run holds its staging folder; a killed one's is cleared by the next run.
TEST(Extraction, AStagingFolderIsClearedOnlyOnceItsRunIsGone) {
    TempDir tmp;
    WriteFile(tmp / "data.~unzip/run-dead00/entry-abcdef", std::string(100, 's'));
    WriteFile(tmp / "data.~unzip/run-live00/entry-123456", std::string(100, 'l'));
    const int live = ::open((tmp / "data.~unzip/run-live00").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    TestSupport::BuildZip(tmp / "t.zip", {{"a.txt", "a"}});
    const std::string bytes = ReadFile(tmp / "t.zip");
    LuaUnzipHelper::StartUnzipJobSync(std::string_view(bytes), (tmp / "data").string(), nullptr);
    EXPECT_THAT(FilesBelow(tmp.path()), testing::ElementsAre("data.~unzip/run-live00/entry-123456", "data/a.txt", "t.zip"));
    ::close(live);  // its run ends without clearing up, as a killed one would
    LuaUnzipHelper::StartUnzipJobSync(std::string_view(bytes), (tmp / "data").string(), nullptr);
    EXPECT_THAT(FilesBelow(tmp.path()), testing::ElementsAre("data/a.txt", "t.zip"));
    EXPECT_FALSE(fs::exists(tmp / "data.~unzip"));
}

namespace {

// An archive stream that holds its reader once it reaches `gate` (inside a large entry) until the
// job reading it is cancelled, so the cancel lands in the middle of that entry.
class GatedArchive : public std::streambuf {
public:
    GatedArchive(std::string data, size_t gate) : data_(std::move(data)), gate_(gate) {}
    std::atomic<bool> reached{false};

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (pos_ >= data_.size()) return traits_type::eof();
        const size_t end = std::min(pos_ + 4096, data_.size());
        if (pos_ <= gate_ && gate_ < end && !reached.exchange(true))
            TestSupport::PollUntil([] { return ThreadJob::AbortRequested(); }, nullptr, std::chrono::seconds(5));
        char* base = data_.data();
        setg(base + pos_, base + pos_, base + end);
        pos_ = end;
        return traits_type::to_int_type(*gptr());
    }
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
        const off_type current = static_cast<off_type>(pos_) - (egptr() - gptr());
        const off_type from = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? current : static_cast<off_type>(data_.size());
        const off_type to = from + off;
        if (to < 0 || to > static_cast<off_type>(data_.size())) return pos_type(off_type(-1));
        pos_ = static_cast<size_t>(to);
        setg(data_.data() + pos_, data_.data() + pos_, data_.data() + pos_);
        return pos_type(to);
    }
    pos_type seekpos(pos_type to, std::ios_base::openmode which) override {
        return seekoff(off_type(to), std::ios_base::beg, which);
    }

private:
    std::string data_;
    size_t gate_;
    size_t pos_ = 0;
};

// The job forms run on the job manager of a GameManager, whose end cancels them.
class ExtractionJobTest : public ::testing::Test {
protected:
    void SetUp() override { AppFacade::Instance().AddManager<ThreadManager>("ThreadManager"); }
    void TearDown() override { AppFacade::Instance().RemoveAllManger(); }

    // Ends the GameManager and answers how long that took.
    std::chrono::steady_clock::duration Quit() {
        const auto start = std::chrono::steady_clock::now();
        Engine::DestroyImmediate(gameManager);
        return std::chrono::steady_clock::now() - start;
    }

    TempDir tmp;
    Engine::Runtime rt;
    Engine::SceneObject* gameManager = Engine::SceneObject::Create("GameManager");
};

}  // namespace

TEST_F(ExtractionJobTest, AQuitInsideALargeEntryStopsTheUnzipWithinOneSecond) {
    const std::string big = Noise(3 << 20);  // incompressible: some 300 copy blocks
    TestSupport::BuildZip(tmp / "big.zip", {{"big.bin", big}, {"after.txt", "late"}});
    auto archive = std::make_shared<GatedArchive>(ReadFile(tmp / "big.zip"), big.size() / 2);
    auto stream = std::make_shared<std::istream>(archive.get());
    const fs::path root = tmp / "data";
    auto job = LuaUnzipHelper::StartUnzipJob(stream, root.string(), nullptr);
    ASSERT_TRUE(TestSupport::PollUntil([&] { return archive->reached.load(); }));

    EXPECT_LT(Quit(), std::chrono::seconds(1));
    ASSERT_TRUE(job->threadJob());
    EXPECT_TRUE(job->threadJob()->canceled());
    EXPECT_FALSE(job->error().has_value()) << "a cancelled job carries no error of its own";
    EXPECT_THAT(FilesBelow(tmp.path()), testing::ElementsAre("big.zip")) << "neither entry is installed";
}

TEST_F(ExtractionJobTest, ACancelBetweenEntriesStopsTheUnzipBeforeTheNext) {
    TestSupport::BuildZip(tmp / "p.zip", {{"one.txt", "1"}, {"two.txt", "2"}, {"three.txt", "3"}});
    std::atomic<bool> first{false};
    auto job = LuaUnzipHelper::StartUnzipThreadJob(ReadFile(tmp / "p.zip"), (tmp / "data").string(), [&](float) {
        if (!first.exchange(true))
            TestSupport::PollUntil([] { return ThreadJob::AbortRequested(); }, nullptr, std::chrono::seconds(5));
    });
    ASSERT_TRUE(TestSupport::PollUntil([&] { return first.load(); }));

    EXPECT_LT(Quit(), std::chrono::seconds(1));
    EXPECT_TRUE(job->threadJob()->canceled());
    EXPECT_THAT(FilesBelow(tmp.path()), testing::ElementsAre("data/one.txt", "p.zip"));
}

// Scripts can start both job forms into one folder at once, each on its own thread: neither may
// take the other's staging files.
TEST_F(ExtractionJobTest, TwoUnpacksIntoOneFolderAtOnceBothInstallEverything) {
    struct DataFolder {
        std::string old = Engine::GetApp().persistentDataPath;
        ~DataFolder() { Engine::GetApp().persistentDataPath = old; }
    } restore;
    Engine::GetApp().persistentDataPath = (tmp / "pd").string();
    WriteFile(tmp / "pd/data/lua/app/config/cfg/MD5", "[]");  // the byte form tests the manifest after
    std::vector<ZipEntry> a, b;
    for (int i = 0; i < 300; ++i) {
        a.push_back({"res/a/" + std::to_string(i) + ".txt", "a" + std::to_string(i)});
        b.push_back({"res/b/" + std::to_string(i) + ".txt", "b" + std::to_string(i)});
    }
    TestSupport::BuildZip(tmp / "a.zip", a);
    TestSupport::BuildZip(tmp / "b.zip", b);
    const std::string bytesA = ReadFile(tmp / "a.zip"), bytesB = ReadFile(tmp / "b.zip");
    const fs::path root = tmp / "data";
    int failed = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        fs::remove_all(root);
        auto first = LuaUnzipHelper::StartUnzipJob(std::make_shared<std::istringstream>(bytesA, std::ios::binary), root.string(), nullptr);
        auto second = LuaUnzipHelper::StartUnzipThreadJob(bytesB, root.string(), nullptr);
        ASSERT_TRUE(TestSupport::PollUntil([&] { return first->IsDone() && second->IsDone(); }, [&] { rt.StepFrames(1, 0.02f); }));
        for (const auto& job : {first, second})
            if (job->error()) {
                ++failed;
                ADD_FAILURE() << *job->error();
            }
        EXPECT_EQ(FilesBelow(root).size(), 600u);
        EXPECT_FALSE(fs::exists(tmp / "data.~unzip"));
        if (HasFailure()) break;
    }
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(ReadFile(root / "res/a/299.txt"), "a299");
    EXPECT_EQ(ReadFile(root / "res/b/0.txt"), "b0");
}
