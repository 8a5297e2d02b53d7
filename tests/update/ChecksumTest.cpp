// MD5 digests and the configuration manifest test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "support/TempDir.h"
#include "update/LuaUnzipHelper.h"
#include "update/MD5Helper.h"

using namespace HostFramework;
using TestSupport::TempDir;
using TestSupport::WriteFile;

// Holds the MD5 helper to well-known digests and runs CheckConfigMD5 over a small temporary
// folder. ConfigFolder writes the files, each test then adds the manifest it needs, and the check
// answers through its progress callback or by throwing. The manifest has to be written before the
// check, which reads it from the same folder.
TEST(MD5Helper, DigestsBytesAndStreamsFromTheirPositionInUpperCase) {
    EXPECT_EQ(MD5Helper::ComputeMD5(std::string_view("abc")), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(MD5Helper::ComputeMD5(std::string_view("")), "D41D8CD98F00B204E9800998ECF8427E");
    std::istringstream s("xabc");
    // Skips the "x", so the digest must equal that of "abc" alone: the stream is read from where
    // it stands and is not rewound.
    s.seekg(1);
    EXPECT_EQ(MD5Helper::ComputeMD5(s), "900150983CD24FB0D6963F7D28E17F72");
    // Longer than one read block: the stream form must agree with the bytes form.
    std::string big(3 * 1048576 + 17, '\0');
    // The pattern repeats every 253 bytes, which does not divide 1048576. Blocks of that size
    // therefore differ, and a lost or swapped one changes the digest. The extra 17 bytes leave a
    // short last block.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i % 253);
    std::istringstream bs(big);
    EXPECT_EQ(MD5Helper::ComputeMD5(bs), MD5Helper::ComputeMD5(std::string_view(big)));
}

namespace {

// Three configuration files and a manifest of them, digests written in mixed case.
struct ConfigFolder {
    TempDir tmp;
    // Built from tmp, so it must stay declared after it: members are initialised in the order of
    // declaration.
    std::string path = (tmp / "cfg").string();
    ConfigFolder() {
        WriteFile(tmp / "cfg/a.json", "{}");
        WriteFile(tmp / "cfg/sub/b.json", "[1]");
        WriteFile(tmp / "cfg/c.txt", "abc");
    }
    // The manifest is a file named "MD5" beside the data. The constructor writes none, which lets
    // a test check the folder without it.
    void Manifest(const std::string& text) { WriteFile(tmp / "cfg/MD5", text); }
    // The order of the entries is the order of the check, so sub/b.json is the second of three.
    std::string Standard() const {
        return R"([{"name":"a.json","md5":"99914B932BD37A50B983C5E7C90AE93B"},)"
               R"({"name":"sub/b.json","md5":")" +
               MD5Helper::ComputeMD5(std::string_view("[1]")) +
               R"("},{"name":"c.txt","md5":"900150983cd24fb0d6963f7d28e17f72"}])";
    }
};

}  // namespace

TEST(ConfigMD5, DigestsMatchInAnyCaseWithProgressPerFile) {
    ConfigFolder cfg;
    cfg.Manifest(cfg.Standard());
    std::vector<float> progress;
    LuaUnzipHelper::CheckConfigMD5(cfg.path, [&](float p) { progress.push_back(p); });
    // One call after each file that passed, with the share done so far.
    EXPECT_THAT(progress, testing::ElementsAre(1.0f / 3, 2.0f / 3, 1.0f));
}

TEST(ConfigMD5, TheFirstMissingOrWrongFileEndsTheTest) {
    {
        ConfigFolder cfg;
        cfg.Manifest(cfg.Standard());
        std::filesystem::remove(cfg.tmp / "cfg/sub/b.json");
        std::vector<float> progress;
        try {
            LuaUnzipHelper::CheckConfigMD5(cfg.path, [&](float p) { progress.push_back(p); });
            // Reached only if nothing was thrown.
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), "config data lost " + cfg.path + "/sub/b.json");
        }
        // Only a.json passed. The missing second file reports no progress, and c.txt is not
        // reached.
        EXPECT_THAT(progress, testing::ElementsAre(1.0f / 3));
    }
    {
        ConfigFolder cfg;
        // The file exists but its digest differs. The message gives the name, the computed digest
        // in lower case and then the manifest's.
        cfg.Manifest(R"([{"name":"c.txt","md5":"00000000000000000000000000000000"}])");
        try {
            LuaUnzipHelper::CheckConfigMD5(cfg.path, nullptr);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()),
                      "config data Md5 error c.txt900150983cd24fb0d6963f7d28e17f72 00000000000000000000000000000000");
        }
    }
}

TEST(ConfigMD5, ManifestThatIsNotTheDescribedJsonFails) {
    // In turn: no JSON at all, an object instead of a list, a digest that is a number, and an
    // entry without a name.
    for (const char* text : {"not json", R"({"name":"c.txt"})", R"([{"name":"c.txt","md5":5}])", R"([{"md5":"x"}])"}) {
        SCOPED_TRACE(text);
        ConfigFolder cfg;
        cfg.Manifest(text);
        EXPECT_ANY_THROW(LuaUnzipHelper::CheckConfigMD5(cfg.path, nullptr));
    }
    // A folder with no manifest fails as well; it does not count as having nothing to check.
    ConfigFolder none;
    EXPECT_ANY_THROW(LuaUnzipHelper::CheckConfigMD5(none.path, nullptr));
}
