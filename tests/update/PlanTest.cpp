// The version reply and the stray-archive scan.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "update/PatchPlan.h"
#include "update/VersionReply.h"

using namespace HostFramework;
using TestSupport::ReadFile;
using TestSupport::TempDir;
using TestSupport::WriteFile;
namespace fs = std::filesystem;

// Parse takes apk_version as text here and as a JSON number in the last check of this test. The
// unknown key "extra" is ignored, and the size 9000000000 lies beyond 32 bits, so it has to travel
// as a 64-bit value.
TEST(VersionReply, ParsesTheDescribedReply) {
    auto r = VersionReply::Parse(R"({"apk_version":"3","host":"http://h/p/","current":{"resversion":"12"},
        "resources":[{"file":"1to5.zip","md5":"abc","size":"1234"},{"file":"5to12.zip","md5":"def","size":"9000000000"}],
        "extra":true})");
    EXPECT_EQ(r.apkVersion, 3);
    EXPECT_EQ(r.host, "http://h/p/");
    EXPECT_EQ(r.resversion, 12);
    ASSERT_EQ(r.resources.size(), 2u);
    EXPECT_EQ(r.resources[1].file, "5to12.zip");
    EXPECT_EQ(r.resources[1].md5, "def");
    EXPECT_EQ(r.resources[1].size, 9000000000LL);
    // An empty host and an empty resources list are both accepted: a reply may carry a version and
    // no archives.
    EXPECT_EQ(VersionReply::Parse(R"({"apk_version":4,"host":"","current":{"resversion":"1"},"resources":[]})").apkVersion, 4);
}

TEST(VersionReply, MalformedRepliesAreRefused) {
    // This fragment has no outer braces. Each body that uses it opens the object first and closes
    // it after the resources, so a case can put its own apk_version in front or leave it out.
    const char* base = R"("host":"h","current":{"resversion":"2"})";
    // A valid entry placed before a bad one shows that a single bad entry refuses the whole reply
    // rather than being skipped.
    const std::string good = R"({"file":"a.zip","md5":"m","size":"1"})";
    const std::vector<std::string> bodies = {
        "",
        "<html>busy</html>",
        "[1,2]",
        std::string(R"({)") + base + R"(,"resources":[]})",                               // no apk_version
        std::string(R"({"apk_version":"x",)") + base + R"(,"resources":[]})",             // not decimal
        std::string(R"({"apk_version":1.5,)") + base + R"(,"resources":[]})",
        R"({"apk_version":1,"host":"h","current":{"resversion":2},"resources":[]})",    // number, not text
        R"({"apk_version":1,"host":"h","current":"2","resources":[]})",
        R"({"apk_version":1,"current":{"resversion":"2"},"resources":[]})",               // no host
        std::string(R"({"apk_version":1,)") + base + R"(,"resources":{}})",
        std::string(R"({"apk_version":1,)") + base + R"(,"resources":[{"file":"a.zip","md5":"m","size":1}]})",
        std::string(R"({"apk_version":1,)") + base + R"(,"resources":[{"file":7,"md5":"m","size":"1"}]})",
        std::string(R"({"apk_version":1,)") + base + R"(,"resources":[{"file":"a.zip","md5":1,"size":"1"}]})",
        std::string(R"({"apk_version":1,)") + base + R"(,"resources":[{"file":"a.zip","md5":"m","size":"-1"}]})",
        std::string(R"({"apk_version":1,)") + base + R"(,"resources":[)" + good + R"(,{"file":"x/..","md5":"m","size":"1"}]})",
        std::string(R"({"apk_version":1,)") + base + R"(,"resources":[{"file":"","md5":"m","size":"1"}]})",
    };
    for (const auto& body : bodies) {
        SCOPED_TRACE(body);
        // Only std::runtime_error or a type derived from it passes. An exception of the JSON
        // library that got through Parse would fail the check, since those derive from
        // std::exception directly.
        EXPECT_THROW(VersionReply::Parse(body), std::runtime_error);
    }
}

// Blanks around the digits and one leading sign are allowed, anything else left over gives no
// value. 2147483648 is one more than the largest 32-bit value, so overflow also gives no value
// instead of wrapping round.
TEST(VersionReply, DecimalTexts) {
    EXPECT_EQ(VersionReply::ParseInt32(" 42 "), 42);
    EXPECT_EQ(VersionReply::ParseInt32("+7"), 7);
    EXPECT_EQ(VersionReply::ParseInt32("-3"), -3);
    for (const char* bad : {"", " ", "4x", "0x10", "1.0", "+-1", "2147483648"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(VersionReply::ParseInt32(bad).has_value());
    }
    EXPECT_EQ(VersionReply::ParseInt64("9000000000"), 9000000000LL);
}

namespace {
// The start index found by the scan counts into this list: 2to3.zip is entry 0 and 5to6.zip is
// entry 3. The digests are empty, so a stray archive is matched without comparing its digest.
std::vector<PatchResource> Plan() {
    return {{"2to3.zip", "", 1}, {"3to4.zip", "", 1}, {"4to5.zip", "", 1}, {"5to6.zip", "", 1}};
}
}  // namespace

TEST(PatchPlan, StrayArchivesSetTheStartAndUnknownOnesAreDeleted) {
    TempDir tmp;
    const fs::path root = tmp / "data";
    WriteFile(root / "5to6.zip", "x");   // entry 3
    WriteFile(root / "2to3.zip", "x");   // entry 0
    WriteFile(root / "old.zip", "x");    // matches nothing
    WriteFile(root / "notes.txt", "x");  // not an archive
    WriteFile(root / "lua/3to4.zip", "x");  // not directly in the root
    bool needed = false;
    size_t start = 0;
    // Joining with an empty name adds the closing separator to the root path. Two archives match,
    // entries 3 and 0, and the start has to be the lower one whatever order the directory lists
    // them in.
    PatchPlan::ScanStrayArchives((root / "").string(), Plan(), needed, start);
    EXPECT_TRUE(needed);
    EXPECT_EQ(start, 0u);
    EXPECT_FALSE(fs::exists(root / "old.zip"));
    EXPECT_TRUE(fs::exists(root / "5to6.zip"));
    EXPECT_TRUE(fs::exists(root / "notes.txt"));
    EXPECT_TRUE(fs::exists(root / "lua/3to4.zip"));

    // With entry 0 gone only 5to6.zip matches. start still holds 0 from the first scan, so reading
    // 3 afterwards proves that the scan wrote it.
    fs::remove(root / "2to3.zip");
    needed = false;
    PatchPlan::ScanStrayArchives((root / "").string(), Plan(), needed, start);
    EXPECT_TRUE(needed);
    EXPECT_EQ(start, 3u);
}

TEST(PatchPlan, NoRootOrNoArchivesLeavesThePlanAlone) {
    TempDir tmp;
    bool needed = false;
    size_t start = 0;
    // A root that does not exist must neither throw nor change the two outputs. The second call
    // has a root without archives and must leave them alone as well.
    PatchPlan::ScanStrayArchives((tmp / "missing/").string(), Plan(), needed, start);
    WriteFile(tmp / "data/a.txt", "x");
    PatchPlan::ScanStrayArchives((tmp / "data/").string(), Plan(), needed, start);
    EXPECT_FALSE(needed);
    EXPECT_EQ(start, 0u);
}
