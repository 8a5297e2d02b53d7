#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "network/BytesAllocator.h"
#include "network/GZipDecompresser.h"
#include "network/TcpTestPeer.h"

using HostFramework::GZipDecompresser;

namespace {

std::string GzipOf(const std::string& text) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&z, text.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

struct Outcome {
    std::mutex mutex;
    std::atomic<bool> done{false};
    std::optional<std::string> result;
    std::optional<std::string> error;
};

void RunJob(const std::string& input, Outcome& o) {
    GZipDecompresser::DecompressAsync(
        input,
        [&o](std::vector<uint8_t> bytes) {
            std::lock_guard lock(o.mutex);
            o.result.emplace(bytes.begin(), bytes.end());
            o.done = true;
        },
        [&o](const std::string& e) {
            std::lock_guard lock(o.mutex);
            o.error = e;
            o.done = true;
        });
    ASSERT_TRUE(TestSupport::PollUntil([&] { return o.done.load(); }));
}

TEST(GZipDecompresserTest, InflatesOnThePoolAndGivesItsChunkBack) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i * 7919 % 100003) + "\n";  // many reads of 1,024
    int32_t before = Network::BytesAllocator::HandedOutCount();
    Outcome o;
    RunJob(GzipOf(text), o);
    std::lock_guard lock(o.mutex);
    ASSERT_TRUE(o.result.has_value()) << o.error.value_or("");
    EXPECT_FALSE(o.error.has_value());
    EXPECT_EQ(*o.result, text);
    EXPECT_EQ(Network::BytesAllocator::HandedOutCount(), before);
}

TEST(GZipDecompresserTest, BadInputEndsTheJobWithAnError) {
    std::string valid = GzipOf(std::string(5000, 'x') + "tail");
    std::string corrupt = valid;
    corrupt[corrupt.size() / 2] ^= 0x5a;
    corrupt[corrupt.size() - 3] ^= 0x5a;  // the length/crc trailer too
    struct Case {
        const char* name;
        std::string input;
    } cases[] = {
        {"empty", ""},
        {"not gzip", "plain text, no gzip header here"},
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"corrupt", corrupt},
    };
    for (const auto& c : cases) {
        int32_t before = Network::BytesAllocator::HandedOutCount();
        Outcome o;
        RunJob(c.input, o);
        std::lock_guard lock(o.mutex);
        EXPECT_TRUE(o.error.has_value()) << c.name;
        EXPECT_FALSE(o.result.has_value()) << c.name;
        EXPECT_EQ(Network::BytesAllocator::HandedOutCount(), before) << c.name;
    }
}

TEST(GZipDecompresserTest, TheSingletonLivesOnItsOwnPersistentObject) {
    Engine::Runtime rt;
    auto* instance = GZipDecompresser::GetInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->gameObject()->name(), "Singleton-HostFramework.GZipDecompresser");
    EXPECT_EQ(GZipDecompresser::instance(), instance);
}

}  // namespace
