// Unpacking patch archives: files, progress, replacement, refusal of entries that leave the folder,
// and the job forms ending at once when the shell quits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>

#include "app/AppFacade.h"
#include "app/ThreadJob.h"
#include "app/ThreadManager.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "support/PollUntil.h"
#include "support/TempDir.h"
#include "update/LuaUnzipHelper.h"
#include "update/UpdateSettings.h"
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
        EXPECT_THAT(progress, testing::IsEmpty());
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

namespace {

// Rewrites the uncompressed size both headers of entry `n` declare: a packer can write any number.
void SetDeclaredSize(std::string& zip, int n, uint32_t size) {
    const char le[4] = {static_cast<char>(size), static_cast<char>(size >> 8), static_cast<char>(size >> 16),
                        static_cast<char>(size >> 24)};
    int local = 0, central = 0;
    for (size_t i = 0; i + 30 < zip.size(); ++i) {
        if (zip.compare(i, 4, "PK\x03\x04") == 0 && local++ == n) zip.replace(i + 22, 4, le, 4);
        if (zip.compare(i, 4, "PK\x01\x02") == 0 && central++ == n) zip.replace(i + 24, 4, le, 4);
    }
}

}  // namespace

TEST(Extraction, AnEntryNamedLikeATemporaryFileIsInstalledAndNoTemporaryFileStays) {
    TempDir tmp;
    TestSupport::BuildZip(tmp / "t.zip", {{"t.txt.~tmp", "its own file"}, {"t.txt", "main"}, {"entry-000000", "x"}});
    std::string bytes = ReadFile(tmp / "t.zip");
    LuaUnzipHelper::StartUnzipJobSync(std::string_view(bytes), (tmp / "data").string(), nullptr);
    EXPECT_EQ(ReadFile(tmp / "data/t.txt.~tmp"), "its own file");
    EXPECT_EQ(ReadFile(tmp / "data/t.txt"), "main");
    EXPECT_THAT(FilesBelow(tmp.path()), testing::ElementsAre("data/entry-000000", "data/t.txt", "data/t.txt.~tmp", "t.zip"));
}

TEST(Extraction, StaleTemporaryFilesOfAStoppedRunAreCleared) {
    TempDir tmp;
    WriteFile(tmp / "data.~unzip/entry-abcdef", std::string(100, 's'));
    TestSupport::BuildZip(tmp / "t.zip", {{"a.txt", "a"}});
    std::string bytes = ReadFile(tmp / "t.zip");
    LuaUnzipHelper::StartUnzipJobSync(std::string_view(bytes), (tmp / "data/").string(), nullptr);
    EXPECT_THAT(FilesBelow(tmp.path()), testing::ElementsAre("data/a.txt", "t.zip"));
}

TEST(Extraction, DeclaredOrRealSizesBeyondTheLimitRefuseTheArchive) {
    TempDir tmp;
    // Entries declaring nearly 4 GiB each: together past the limit, refused before any write.
    std::vector<ZipEntry> entries;
    const auto bombEntries = UpdateSettings::UnpackedMaxBytes / 0xFFFFFFF0LL + 1;
    for (long long i = 0; i < bombEntries; ++i) entries.push_back({"z" + std::to_string(i) + ".bin", std::string(1000, '\0')});
    TestSupport::BuildZip(tmp / "bomb.zip", entries);
    std::string bomb = ReadFile(tmp / "bomb.zip");
    for (int i = 0; i < static_cast<int>(bombEntries); ++i) SetDeclaredSize(bomb, i, 0xFFFFFFF0u);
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
    SetDeclaredSize(lie, 0, 10);
    EXPECT_THROW(LuaUnzipHelper::StartUnzipJobSync(std::string_view(lie), (tmp / "data").string(), nullptr),
                 std::runtime_error);
    EXPECT_FALSE(fs::exists(tmp / "data/lie.bin"));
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

std::string Noise(size_t n) {
    std::string s(n, '\0');
    uint32_t x = 12345;
    for (auto& c : s) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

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
