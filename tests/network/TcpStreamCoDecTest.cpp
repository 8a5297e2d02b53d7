/*
 * Feeds hand-built byte streams to the TCP codec and checks which frame bodies come out, in what
 * order, and when the stream is given up. Feed passes raw bytes to Decode and returns its verdict;
 * Drain then takes finished bodies until none is left. WireFrame supplies the expected bytes: a
 * 4-byte big-endian length that does not count itself, a 34-byte fixed header, the session id and
 * the payload. A delivered body is the frame without its length prefix.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/BytesAllocator.h"
#include "network/TcpStreamCoDec.h"
#include "network/TcpTestPeer.h"

using Network::ByteChunk;
using Network::TcpStreamCoDec;
using TestSupport::WireFrame;

namespace {

bool Feed(TcpStreamCoDec& codec, const std::string& bytes) {
    return codec.Decode(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
}

std::vector<std::string> Drain(TcpStreamCoDec& codec) {
    std::vector<std::string> bodies;
    ByteChunk body;
    while (codec.GetReceivedObject(body)) {
        bodies.emplace_back(reinterpret_cast<const char*>(body.data()), static_cast<size_t>(body.length()));
        // The string above holds its own copy, so the chunk can be given up before the next round
        // fills it again.
        body.Dispose();
    }
    return bodies;
}

WireFrame Frame(int32_t userID, int32_t msgID, int32_t roomID, std::string session, std::string payload) {
    WireFrame f;
    f.userID = userID, f.msgID = msgID, f.roomID = roomID;
    f.sessionID = std::move(session), f.payload = std::move(payload);
    return f;
}

std::string Be32(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    return {char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
}

TEST(TcpStreamCoDecTest, CutsFramesWhereverTheStreamIsSplit) {
    WireFrame a = Frame(1, 0, 0, "s", "first");
    WireFrame b = Frame(0, 2, 0, "", std::string(700, 'b'));
    WireFrame c = Frame(0, 0, 3, "sess", "");
    // The frames take 44, 738 and 42 bytes, 824 together. Cuts move in steps of 37, so they fall
    // inside headers (37, 74) as well as inside the long payload (111).
    std::string stream = a.Bytes() + b.Bytes() + c.Bytes();

    // Every split point of the stream into two reads, and one byte at a time.
    for (size_t cut = 0; cut <= stream.size(); cut += 37) {
        TcpStreamCoDec codec;
        // At cut 0 this read is empty, and Decode has to accept it.
        ASSERT_TRUE(Feed(codec, stream.substr(0, cut)));
        ASSERT_TRUE(Feed(codec, stream.substr(cut)));
        auto bodies = Drain(codec);
        ASSERT_EQ(bodies.size(), 3u) << cut;
        EXPECT_EQ(bodies[0], a.Bytes().substr(4));
        EXPECT_EQ(bodies[1], b.Bytes().substr(4));
        EXPECT_EQ(bodies[2], c.Bytes().substr(4));
    }
    TcpStreamCoDec codec;
    size_t delivered = 0;
    for (size_t i = 0; i < stream.size(); ++i) {
        ASSERT_TRUE(Feed(codec, stream.substr(i, 1)));
        delivered += Drain(codec).size();
        if (i + 1 == a.Bytes().size()) {
            EXPECT_EQ(delivered, 1u);  // delivered with its last byte
        }
    }
    EXPECT_EQ(delivered, 3u);
}

TEST(TcpStreamCoDecTest, FramesComeOutInOrderWhenTakenFewerThanArrive) {
    TcpStreamCoDec codec;
    std::vector<std::string> sent, taken;
    ByteChunk body;
    for (int round = 0; round < 6; ++round) {
        std::string stream;
        for (int i = 0; i < 3; ++i) {
            // The user id runs from 0 to 17 and makes each body unique, because payload sizes
            // repeat: round 0 with i 1 and round 1 with i 0 both carry one byte.
            WireFrame f = Frame(round * 3 + i, 0, 0, "", std::string(size_t(round + i), 'x'));
            sent.push_back(f.Bytes().substr(4));
            stream += f.Bytes();
        }
        ASSERT_TRUE(Feed(codec, stream));
        for (int i = 0; i < 2 && codec.GetReceivedObject(body); ++i) {  // two taken per three arrived
            taken.emplace_back(reinterpret_cast<const char*>(body.data()), static_cast<size_t>(body.length()));
            body.Dispose();
        }
    }
    for (auto& rest : Drain(codec)) taken.push_back(rest);
    EXPECT_EQ(taken, sent);
}

TEST(TcpStreamCoDecTest, SplitBufferGrowsByDoublingForALongFrame) {
    // Taken outside the block, so that the codec and its buffers are gone before the count is
    // compared.
    int32_t before = Network::BytesAllocator::HandedOutCount();
    {
        WireFrame big = Frame(0, 0, 0, "", std::string(3000 - 38, 'z'));
        std::string bytes = big.Bytes();
        ASSERT_EQ(bytes.size(), 3000u);
        TcpStreamCoDec codec;
        EXPECT_EQ(codec.splitBufferLength(), 1024);
        ASSERT_TRUE(Feed(codec, bytes.substr(0, 1024)));
        EXPECT_EQ(codec.splitBufferLength(), 1024);
        // These bytes bring the unfinished frame to 2048, twice the first capacity; the last 952
        // bring it to 3000, which needs 4096.
        ASSERT_TRUE(Feed(codec, bytes.substr(1024, 1024)));
        EXPECT_EQ(codec.splitBufferLength(), 2048);
        ASSERT_TRUE(Feed(codec, bytes.substr(2048)));
        EXPECT_EQ(codec.splitBufferLength(), 4096);
        auto bodies = Drain(codec);
        ASSERT_EQ(bodies.size(), 1u);
        EXPECT_EQ(bodies[0].size(), 2996u);
        ASSERT_TRUE(Feed(codec, WireFrame{}.Bytes()));  // undelivered frames go back with the codec
    }
    EXPECT_EQ(Network::BytesAllocator::HandedOutCount(), before);
}

TEST(TcpStreamCoDecTest, ImpossibleLengthsBreakTheStreamWithoutBuffering) {
    // The 4 bytes taken off are the length prefix: a whole frame may have 16 MiB, so the prefix
    // may say at most 16777212.
    const int32_t maxBody = 16 * 1024 * 1024 - 4;
    // The smallest valid length is 34, a header with no session id and no payload. With length 34
    // and a session size of 1, no byte is left for the id; with length 35 and a size of 255, one
    // is. The last row shows that a good frame earlier in the same read does not save the stream.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"negative", Be32(-1) + std::string(40, '\0')},
        {"zero", Be32(0)},
        {"shorter than the header", Be32(33) + std::string(33, '\0')},
        {"over the maximum frame", Be32(maxBody + 1)},
        {"largest negative", Be32(INT32_MIN)},
        {"session id past the end", Be32(34) + std::string(33, '\0') + std::string(1, '\x01')},
        {"session id past the end after a good frame", WireFrame{}.Bytes() + Be32(35) + std::string(33, '\0') + "\xff" + "x"},
    };
    for (const auto& c : cases) {
        TcpStreamCoDec codec;
        EXPECT_FALSE(Feed(codec, c.bytes)) << c.name;
        EXPECT_TRUE(codec.broken()) << c.name;
        EXPECT_FALSE(Feed(codec, WireFrame{}.Bytes())) << c.name;  // stays broken
        // Still the initial capacity: a bad length must not make the buffer grow.
        EXPECT_EQ(codec.splitBufferLength(), 1024) << c.name;
    }
    // The largest allowed length is only waited for, not refused.
    TcpStreamCoDec codec;
    EXPECT_TRUE(Feed(codec, Be32(maxBody) + std::string(100, '\0')));
    EXPECT_TRUE(Drain(codec).empty());
}

TEST(TcpStreamCoDecTest, MemMoveHandlesOverlappingRanges) {
    uint8_t buff[] = {1, 2, 3, 4, 5, 6};
    // Moves four bytes from offset 2 to offset 0; offsets 2 and 3 are both source and target.
    TcpStreamCoDec::MemMove(buff, 2, 0, 4);
    EXPECT_EQ(std::vector<uint8_t>(buff, buff + 6), (std::vector<uint8_t>{3, 4, 5, 6, 5, 6}));
}

}  // namespace
