#include <gtest/gtest.h>
#include <sys/mman.h>
#include <zlib.h>

#include <any>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>

#include "app/ThreadJob.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "network/BytesAllocator.h"
#include "network/GZipDecompresser.h"
#include "network/NetSettings.h"
#include "network/TcpTestPeer.h"
#include "support/Gzip.h"
#include "support/PollUntil.h"
#include "support/ScriptHost.h"

using HostFramework::GZipDecompresser;
using HostFramework::ThreadJob;

namespace {

using TestSupport::GzipOf;

// Starts the job and polls it, with a bounded deadline, until the pool thread has finished it.
std::shared_ptr<ThreadJob> RunJob(const std::string& input) {
    auto job = GZipDecompresser::DecompressAsync(input);
    EXPECT_TRUE(job);
    // The fatal assertions need a void function, so a null job is returned early here and the
    // caller's ASSERT_TRUE stops the test.
    if (!job) return job;
    EXPECT_EQ(job->JobID(), 0);
    EXPECT_TRUE(TestSupport::PollUntil([&] { return job->finished(); }));
    return job;
}

std::optional<std::string> ResultOf(const ThreadJob& job) {
    std::any r = job.Current();
    if (!r.has_value()) return std::nullopt;
    // The cast throws if the job holds any other type. The reference points into r, which lives
    // until the string has been built.
    const auto& bytes = std::any_cast<const Lua::Bytes&>(r);
    return std::string(bytes.begin(), bytes.end());
}

TEST(GZipDecompresserTest, InflatesOnThePoolAndGivesItsChunkBack) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i * 7919 % 100003) + "\n";  // many reads of 1,024
    // The pool is shared by the whole process, so the test compares with the count at the start
    // instead of expecting zero.
    int32_t before = Network::BytesAllocator::HandedOutCount();
    auto job = RunJob(GzipOf(text));
    ASSERT_TRUE(job && job->finished());
    EXPECT_FALSE(job->error().has_value()) << job->error().value_or("");
    EXPECT_EQ(ResultOf(*job), text);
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
        {"trailing garbage", valid + "garbage"},
        {"trailing byte", valid + std::string(1, '\0')},
        {"second member truncated", valid + valid.substr(0, valid.size() - 4)},
    };
    for (const auto& c : cases) {
        int32_t before = Network::BytesAllocator::HandedOutCount();
        auto job = RunJob(c.input);
        ASSERT_TRUE(job && job->finished()) << c.name;
        EXPECT_TRUE(job->error().has_value()) << c.name;
        EXPECT_FALSE(ResultOf(*job).has_value()) << c.name;
        EXPECT_EQ(Network::BytesAllocator::HandedOutCount(), before) << c.name;
    }
}

TEST(GZipDecompresserTest, EveryMemberIsReadAndTheLimitCoversThemAll) {
    const std::string a(3000, 'a'), b = "second member", c = std::string(1500, 'c') + "end";
    const std::string packed = GzipOf(a) + GzipOf(b) + GzipOf("") + GzipOf(c);
    auto job = RunJob(packed);
    ASSERT_TRUE(job && job->finished());
    EXPECT_FALSE(job->error().has_value()) << job->error().value_or("");
    const std::string whole = a + b + c;
    const auto result = ResultOf(*job);
    EXPECT_TRUE(result == whole) << (result ? result->size() : 0) << " bytes instead of " << whole.size();

    // Each member is under the limit, together they are over it.
    EXPECT_THROW(GZipDecompresser::Inflate(packed, whole.size() - 1), std::runtime_error);
    const auto out = GZipDecompresser::Inflate(packed, whole.size());
    EXPECT_TRUE(std::string(out.begin(), out.end()) == whole) << out.size() << " bytes";
}

TEST(GZipDecompresserTest, OutputPastTheLimitFailsAndNothingBeyondItIsKept) {
    // A bomb one byte over the default limit: about 64 KiB that would inflate to 64 MiB and more.
    const size_t limit = size_t(Network::NetSettings::MaxGZipOutputSize);
    const std::string bomb = GzipOf(std::string(limit + 1, '\0'));
    ASSERT_LT(bomb.size(), limit / 256);
    int32_t before = Network::BytesAllocator::HandedOutCount();
    auto job = RunJob(bomb);
    ASSERT_TRUE(job && job->finished());
    EXPECT_EQ(job->error().value_or(""), "GZip output exceeds the size limit");
    EXPECT_FALSE(ResultOf(*job).has_value());
    EXPECT_EQ(Network::BytesAllocator::HandedOutCount(), before);

    // At and around the limit, with a limit that falls inside, on and beside the 1,024-byte reads.
    std::string text;
    for (int i = 0; i < 700; ++i) text += std::to_string(i * 7919 % 1009) + ",";
    const std::string packed = GzipOf(text);
    for (size_t cut : {size_t(1), size_t(1023), size_t(1024), size_t(1025), text.size() - 1}) {
        SCOPED_TRACE(cut);
        EXPECT_THROW(GZipDecompresser::Inflate(packed, cut), std::runtime_error);
    }
    EXPECT_EQ(Network::BytesAllocator::HandedOutCount(), before);
    for (size_t room : {text.size(), text.size() + 1, limit}) {
        auto out = GZipDecompresser::Inflate(packed, room);
        EXPECT_EQ(std::string(out.begin(), out.end()), text) << room;
    }
}

TEST(GZipDecompresserTest, AnInputPastFourGibibytesIsReadWhole) {
    // The stream sits at the front of a buffer exactly 4 GiB longer than itself: a length cut to
    // 32 bits would see the stream alone and succeed. Read whole, the zero bytes after it are no
    // GZIP member and fail. Only their first bytes are read, so they take no memory.
    const std::string packed = GzipOf("read past the 32-bit length");
    const size_t size = packed.size() + (size_t(1) << 32);
    void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    std::memcpy(map, packed.data(), packed.size());
    try {
        GZipDecompresser::Inflate(std::string_view(static_cast<const char*>(map), size));
        ADD_FAILURE() << "the bytes past 32 bits of length were not read";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("invalid"), std::string::npos) << e.what();
    }
    munmap(map, size);
}

TEST(GZipDecompresserTest, TheSingletonLivesOnItsOwnPersistentObject) {
    Engine::Runtime rt;
    auto* instance = GZipDecompresser::GetInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->gameObject()->name(), "Singleton-HostFramework.GZipDecompresser");
    EXPECT_EQ(GZipDecompresser::instance(), instance);
}

TEST(GZipDecompresserTest, AScriptWaitsOnTheJobAndReadsTheInflatedBytes) {
    Engine::Runtime rt;
    TestSupport::ScriptHost host{rt};
    // The explicit length keeps the zero bytes: nine characters are written out and the tenth is
    // the literal's own closing zero. "end" stands apart because its e would otherwise be read as
    // a further hex digit of \xff.
    const std::string text = std::string(3000, 'a') + std::string("\0\1binary\xff", 10) + "end";
    const std::string packed = GzipOf(text);
    host.state->SetGlobal("packed", Lua::Bytes(packed.begin(), packed.end()));
    host.Eval(R"(
        Wait.Start(function()
            local good = HostFramework.GZipDecompresser.DecompressAsync(packed)
            local bad = HostFramework.GZipDecompresser.DecompressAsync("not gzip")
            Wait.Handle(good)
            Wait.Handle(bad)
            got = { good.finished, good.error, good.Current, bad.finished, bad.error ~= nil, bad.Current }
            done = true
        end)
    )");
    // A frame is stepped between checks, because the waiting coroutine moves on with the frames.
    // If time runs out, the assertion below fails.
    TestSupport::PollUntil([&] { return host.Eval("return done == true").AsBool(); }, [&] { rt.StepFrames(1); },
                           std::chrono::seconds(5));
    ASSERT_TRUE(host.Eval("return done == true").AsBool());
    // The bounds are needed because the table has nil entries, good.error and bad.Current, at
    // which its length could end early.
    auto got = host.state->DoString("return unpack(got, 1, 6)");
    ASSERT_EQ(got.size(), 6u);
    EXPECT_TRUE(got[0].AsBool());
    EXPECT_TRUE(got[1].IsNil());
    EXPECT_EQ(got[2].AsText(), text);
    // A failed job also counts as finished, so the script gets past its second wait and can read
    // the error.
    EXPECT_TRUE(got[3].AsBool());
    EXPECT_TRUE(got[4].AsBool());
    EXPECT_TRUE(got[5].IsNil());
}

}  // namespace
