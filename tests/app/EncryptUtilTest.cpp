#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "app/AppConst.h"
#include "app/EncryptUtil.h"
#include "engine/core/Log.h"
#include "support/TempDir.h"

using namespace HostFramework;
using TestSupport::ReadFile;
using TestSupport::TempDir;
using TestSupport::WriteFile;

namespace {

// Builds two lowercase digits per byte, high half first, so 0xA5 becomes "a5". The openssl options
// -K and -iv take their values in this form.
std::string Hex(const unsigned char* p, size_t n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

// The enciphered text as the openssl tool makes it from the same key and vector.
std::string OpensslEncrypt(const TempDir& dir, const std::string& plain, const std::string& key) {
    auto in = dir / "plain.txt";
    WriteFile(in, plain);
    const auto& iv = EncryptUtil::Keys();
    // With -A the tool writes its base64 on one line; without it, longer output would be broken
    // into lines and no longer equal Encrypt's text.
    std::string cmd = "openssl enc -aes-128-cbc -base64 -A -K " +
                      Hex(reinterpret_cast<const unsigned char*>(key.data()), key.size()) + " -iv " +
                      Hex(iv.data(), iv.size()) + " -in '" + in.string() + "'";
    std::FILE* p = popen(cmd.c_str(), "r");
    // An empty result fails the comparison even for empty plain text, because padding makes that a
    // whole block of output.
    if (!p) return {};
    std::string out;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

}  // namespace

TEST(EncryptUtilTest, MatchesTheOpensslToolAndRoundTrips) {
    TempDir dir;
    const std::string key = AppConst::EncryptKey;
    // The helper's command is fixed to AES-128, which takes a 16-byte key; any other length would
    // make the comparison meaningless.
    ASSERT_EQ(key.size(), 16u);
    // Lengths around the block size, so one case needs a full padding block; non-ASCII text too.
    for (std::string plain : {std::string(), std::string("x"), std::string(16, 'a'), std::string(31, 'b'),
                              std::string("{\"ReportErrorUrlIP\":\"http://1.2.3.4/e.php\"} d\xC3\xA9j\xC3\xA0 vu")}) {
        auto text = EncryptUtil::Encrypt(plain, key);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, OpensslEncrypt(dir, plain, key)) << "plain of " << plain.size() << " bytes";
        // Base64 comes in groups of four characters. 16 plain bytes are padded to 32, which take
        // 44 characters; 31 bytes are padded to 32 as well.
        EXPECT_EQ(text->size() % 4, 0u);
        EXPECT_EQ(EncryptUtil::Decrypt(*text, key), plain);
    }
}

TEST(EncryptUtilTest, FailuresGiveNoText) {
    Engine::LogCapture log;
    const std::string key = AppConst::EncryptKey;
    EXPECT_FALSE(EncryptUtil::Encrypt("text", "short key").has_value());
    EXPECT_TRUE(log.Contains("not a valid size")) << "the reason is logged";
    EXPECT_FALSE(log.Contains("short key")) << "the key itself never is";
    EXPECT_TRUE(EncryptUtil::Encrypt("text", std::string(32, 'k')).has_value()) << "32 bytes select AES-256";

    auto good = *EncryptUtil::Encrypt("hello", key);
    EXPECT_FALSE(EncryptUtil::Decrypt("not base64 at all!", key).has_value());
    // "hello" fills one 16-byte block, which is 24 base64 characters. Dropping the first leaves
    // 23, which is not a multiple of four.
    EXPECT_FALSE(EncryptUtil::Decrypt(good.substr(1), key).has_value()) << "broken length";
    EXPECT_FALSE(EncryptUtil::Decrypt(good, "0123456789abcdeX").has_value()) << "wrong key: bad padding";
    EXPECT_FALSE(EncryptUtil::Decrypt(good, "abc").has_value()) << "wrong key length";
}

TEST(EncryptUtilTest, InvalidUtf8DecodesWithReplacementCharacters) {
    const std::string key = AppConst::EncryptKey;
    // The literal is split because a hex escape takes in every hex digit that follows, so the "b"
    // would otherwise become part of it.
    auto text = *EncryptUtil::Encrypt("a\xFF" "b", key);
    // The three bytes EF BF BD are U+FFFD in UTF-8. The one invalid byte becomes one such
    // character, and its neighbours stay as they were.
    EXPECT_EQ(EncryptUtil::Decrypt(text, key), "a\xEF\xBF\xBD" "b");
}

TEST(EncryptUtilTest, FilesRoundTripAndMissingOrUndecipherableFilesDiffer) {
    TempDir dir;
    const std::string key = AppConst::EncryptKey;
    auto path = (dir / "UrlConfig").string();
    WriteFile(path, "old contents");
    EncryptUtil::EncryptToFile("new text", key, path);
    EXPECT_EQ(ReadFile(path), *EncryptUtil::Encrypt("new text", key));
    EXPECT_EQ(EncryptUtil::DecryptFile(path, key), "new text");

    EXPECT_EQ(EncryptUtil::DecryptFile((dir / "missing").string(), key), std::string()) << "missing: empty text";
    WriteFile(dir / "plain", "plain words");
    EXPECT_FALSE(EncryptUtil::DecryptFile((dir / "plain").string(), key).has_value()) << "undecipherable: no text";
}

TEST(EncryptUtilTest, FailedEncryptToFileKeepsTheOldFile) {
    TempDir dir;
    auto path = dir / "UrlConfig";
    WriteFile(path, "old contents");

    EncryptUtil::EncryptToFile("text", "bad key", path.string());
    EXPECT_EQ(ReadFile(path), "old contents") << "nothing to write";

    // A write that fails half way (the file size limit) must not have replaced the old file.
    Engine::LogCapture log;
    // The limit and the signal handling belong to the whole process, so both are saved here and
    // put back before the results are checked.
    struct rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // The default action of SIGXFSZ ends the process. Once it is ignored, a write beyond the limit
    // returns an error that the code under test can handle.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Lowering just the soft limit lets an unprivileged process raise it again later. The 4096
    // characters encipher to 5484 base64 characters, far beyond 64 bytes.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EncryptUtil::EncryptToFile(std::string(4096, 'z'), AppConst::EncryptKey, path.string());
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(ReadFile(path), "old contents");
    EXPECT_GE(log.Count("Could not write file", Engine::LogLevel::Error), 1u) << "a failed write is an error";
    size_t files = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1u) << "the half-written temporary file is gone";
}
