#include <gtest/gtest.h>

#include "support/RefusedPort.h"

#include <algorithm>
#include <asio.hpp>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "network/BytesAllocator.h"
#include "network/TcpChannel.h"
#include "network/TcpTestPeer.h"

using Network::ConnectionState;
using Network::TcpChannel;
using TestSupport::PollUntil;
using TestSupport::TcpTestPeer;
using TestSupport::WireFrame;

namespace {

// The members stand in the order in which OnRevData passes its arguments, because the hook fills
// them by position. The payload arrives as a view into a buffer that is reused, so it is kept here
// as a string of its own.
struct Received {
    int32_t userID, msgID, roomID, requestID, sequence, flag, apkVersion, resVersion, dataVersion;
    std::string sessionID, data;
};

// A channel with recording hooks, ticked by the test as the frame loop would.
class TcpChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Log::Reset();
        channel.OnConnectFinish = [this](bool ok) { connectResults.push_back(ok); };
        channel.OnDisconnect = [this] { ++disconnects; };
        channel.OnRevData = [this](int32_t u, int32_t m, int32_t r, int32_t q, int32_t s, int32_t f, int32_t a,
                                   int32_t rv, int32_t dv, const std::string& sid, std::string_view data) {
            frames.push_back({u, m, r, q, s, f, a, rv, dv, sid, std::string(data)});
        };
    }

    // The channel is ticked from the test's own thread, which is why the hooks can fill their
    // vectors without a lock.
    bool TickUntil(const std::function<bool()>& pred, std::chrono::milliseconds deadline = std::chrono::milliseconds(5000)) {
        return PollUntil(pred, [this] { channel.Tick(1.0f / 60); }, deadline);
    }
    // Counting the results beforehand makes a reconnect wait for its own result instead of
    // accepting an earlier one. The peer may register the connection later than the channel does,
    // so the last step waits for it: index 0 needs one connection, index 1 needs two. A failed
    // ASSERT leaves this helper but not the calling test.
    void ConnectTo(TcpTestPeer& peer, size_t connectionIndex = 0) {
        size_t before = connectResults.size();
        channel.Connect("127.0.0.1", peer.port());
        ASSERT_EQ(channel.state(), ConnectionState::CONNECTING);
        ASSERT_TRUE(TickUntil([&] { return connectResults.size() > before; }));
        ASSERT_TRUE(connectResults.back());
        ASSERT_TRUE(channel.IsConnected());
        ASSERT_TRUE(PollUntil([&] { return peer.ConnectionCount() > connectionIndex; }));
    }

    Engine::LogCapture log;
    TcpChannel channel{"127.0.0.1", 0, "game"};
    std::vector<bool> connectResults;
    int disconnects = 0;
    std::vector<Received> frames;
};

// Reading the bytes as unsigned matters for values from 0x80 up: as a signed char, 0xff would be
// -1 and index before the start of the digits.
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) out += digits[c >> 4], out += digits[c & 15];
    return out;
}

TEST_F(TcpChannelTest, SentFramesFollowTheLayoutByteForByte) {
    TcpTestPeer peer;
    ConnectTo(peer);
    EXPECT_EQ(log.Count("socket begin connect"), 1u);
    EXPECT_EQ(log.Count("socket connect finsh"), 1u);

    // The flag comes before the sequence in this call but after it on the wire, so 5 and 6 change
    // places in the expected bytes.
    channel.Send(1, 2, 3, 4, "ab", 5, 6, 7, 8, 9, std::string("\x01\x02\x03", 3));
    channel.Send(-1, 0, 0, 0, "", 255, 0, 0, 0, 0);  // empty session id, no payload
    // The length 0x27 is 39: 34 header bytes after the length itself, 2 of session id and 3 of
    // payload. The whole frame is therefore 43 bytes.
    const std::string first =
        "00000027" "00000001" "00000002" "00000003" "00000004" "00000006" "05" "00000007" "00000008" "00000009" "02"
        "6162" "010203";
    // Without session id and payload the length is 0x22, or 34, the smallest a frame can have. The
    // user id -1 goes out as four ff bytes.
    const std::string second = "00000022" "ffffffff" "00000000" "00000000" "00000000" "00000000" "ff" "00000000"
                               "00000000" "00000000" "00";
    ASSERT_TRUE(TickUntil([&] { return peer.Received(0).size() >= 43 + 38; }));
    EXPECT_EQ(Hex(peer.Received(0)), first + second);
    EXPECT_EQ(connectResults, std::vector<bool>{true});
}

TEST_F(TcpChannelTest, ReceivedFramesAreDecodedHoweverTheyArrive) {
    TcpTestPeer peer;
    ConnectTo(peer);
    WireFrame a;
    a.userID = 11, a.msgID = 12, a.roomID = 13, a.requestID = 14, a.sequence = 15, a.flag = 200;
    // The id ends in a two-byte UTF-8 character and the payload has a zero byte in its middle, so
    // text conversion or C-string handling on the way would change them.
    a.apkVersion = 16, a.resVersion = 17, a.dataVersion = 18, a.sessionID = "sess\xc3\xa9", a.payload = std::string("p\0q", 3);
    WireFrame b;
    b.msgID = 2, b.payload = std::string(1500, 'b');  // grows the payload buffer to 2,048
    WireFrame c;
    c.msgID = 3, c.payload = std::string(5000, 'c');  // and then to 5,120
    peer.Send(0, a.Bytes() + b.Bytes());              // two frames in one read
    std::string cbytes = c.Bytes();
    // Ten bytes hold the length but not the whole 38-byte header.
    peer.Send(0, cbytes.substr(0, 10));  // one frame over several reads
    ASSERT_TRUE(TickUntil([&] { return frames.size() == 2; }));
    // Still the size for the second frame, as the third has only begun. 1,500 bytes take two steps
    // of 1,024, and 5,000 take five; doubling would have given 8,192 instead of 5,120.
    EXPECT_EQ(channel.recvMsgContentLength(), 2048u);
    peer.Send(0, cbytes.substr(10, 3000));
    peer.Send(0, cbytes.substr(3010));
    ASSERT_TRUE(TickUntil([&] { return frames.size() == 3; }));

    const Received& r = frames[0];
    EXPECT_EQ(std::vector<int32_t>({r.userID, r.msgID, r.roomID, r.requestID, r.sequence, r.flag, r.apkVersion,
                                    r.resVersion, r.dataVersion}),
              std::vector<int32_t>({11, 12, 13, 14, 15, 200, 16, 17, 18}));
    EXPECT_EQ(r.sessionID, "sess\xc3\xa9");
    EXPECT_EQ(r.data, std::string("p\0q", 3));
    EXPECT_EQ(frames[1].data, b.payload);
    EXPECT_EQ(frames[2].msgID, 3);
    EXPECT_EQ(frames[2].data, c.payload);
    EXPECT_EQ(channel.recvMsgContentLength(), 5120u);
}

// Every buffer on the way is reused from round trip to round trip (frame and receive chunks, the
// split and payload buffers, the command ring): each frame must
// still carry its own bytes both ways, and every chunk must go back to the pool.
TEST_F(TcpChannelTest, ManyRoundTripsThroughReusedBuffersKeepEveryByte) {
    TcpTestPeer peer;
    // Taken before the connect, because the connection's split buffer counts as handed out until
    // Close.
    const int32_t handedOut = Network::BytesAllocator::HandedOutCount();
    ConnectTo(peer);
    std::string sent;
    for (int i = 0; i < 150; ++i) {
        WireFrame f;
        f.userID = i, f.msgID = 2, f.roomID = 3, f.requestID = 4, f.sequence = -i, f.flag = uint8_t(i);
        f.apkVersion = 7, f.resVersion = 8, f.dataVersion = 9;
        // Every third frame has no session id, and the others vary in length while staying well
        // below the limit of 255 bytes.
        f.sessionID = i % 3 ? "session-" + std::to_string(i) + std::string(size_t(i % 40), 's') : "";
        // Sizes climb by 97 and then wrap: i = 0 is empty, i = 46 gives 4,462 and i = 47 drops to
        // 59. A short frame thus follows a long one, and bytes left over in a reused buffer would
        // show.
        f.payload.resize(size_t(i * 97 % 4500));
        for (size_t k = 0; k < f.payload.size(); ++k) f.payload[k] = char(i * 31 + int(k) * 7);
        channel.Send(f.userID, f.msgID, f.roomID, f.requestID, f.sessionID, f.flag, f.sequence, f.apkVersion,
                     f.resVersion, f.dataVersion, f.payload);
        sent += f.Bytes();
        ASSERT_TRUE(TickUntil([&] { return peer.Received(0).size() >= sent.size(); })) << "round trip " << i;

        // The answer carries the bytes in reverse, so data left from the outgoing frame would not
        // pass for it.
        std::reverse(f.payload.begin(), f.payload.end());
        f.msgID = 1000 + i;
        peer.Send(0, f.Bytes());
        ASSERT_TRUE(TickUntil([&] { return frames.size() == size_t(i + 1); })) << "round trip " << i;
        const Received& r = frames.back();
        EXPECT_EQ(std::vector<int32_t>({r.userID, r.msgID, r.sequence, r.flag}),
                  std::vector<int32_t>({i, 1000 + i, -i, i % 256}));
        EXPECT_EQ(r.sessionID, f.sessionID);
        ASSERT_EQ(r.data, f.payload) << "round trip " << i;
    }
    // Checks the whole stream once more, which also shows that nothing was sent twice or between
    // the frames.
    EXPECT_EQ(peer.Received(0), sent);
    // The last frame's chunk returns once its send is counted; then only the split buffer is out.
    EXPECT_TRUE(TickUntil([&] { return Network::BytesAllocator::HandedOutCount() == handedOut + 1; }));
    channel.Close();
    EXPECT_EQ(Network::BytesAllocator::HandedOutCount(), handedOut);
}

TEST_F(TcpChannelTest, ServerCloseIsReportedOnceAndTheChannelReconnects) {
    TcpTestPeer peer;
    ConnectTo(peer);
    peer.CloseConnection(0);
    ASSERT_TRUE(TickUntil([&] { return disconnects > 0; }));
    // Extra ticks after the report give a repeated one the chance to show up in the count.
    for (int i = 0; i < 20; ++i) channel.Tick(0);
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(log.Count("Server Active Close Connection"), 1u);
    // The first count takes in both kinds of line, so being one larger than the second means that
    // a shutdown began exactly once.
    EXPECT_EQ(log.Count("Socket Shutdown"), log.Count("Socket Shutdown end") + 1);  // prefix of both lines
    EXPECT_EQ(channel.state(), ConnectionState::STOPPED);

    ConnectTo(peer, 1);
    channel.Send(7, 0, 0, 0, "", 0, 0, 0, 0, 0, "again");
    // 38 header bytes and the 5 of "again"; the frame goes to the second connection, index 1.
    ASSERT_TRUE(TickUntil([&] { return peer.Received(1).size() == 43; }));
    EXPECT_EQ(peer.Received(1).substr(38), "again");

    peer.ResetConnection(1);  // an abortive close ends up as a disconnect too
    ASSERT_TRUE(TickUntil([&] { return disconnects == 2; }));
    EXPECT_EQ(channel.state(), ConnectionState::STOPPED);
}

TEST_F(TcpChannelTest, ASocketErrorIsLoggedByItsName) {
    TcpTestPeer peer;
    ConnectTo(peer);
    peer.ResetConnection(0);
    ASSERT_TRUE(TickUntil([&] { return disconnects == 1; }));
    // Both counts being 1 means that a single receive error was logged and that it was the one
    // with the name.
    EXPECT_EQ(log.Count("Tcp Receive Error: ECONNRESET"), 1u) << "the name, not the message text";
    EXPECT_EQ(log.Count("Tcp Receive Error: "), 1u);
}

// Read as a signed big-endian number, the first length is -2. The second, 5, is less than the 34
// that even an empty frame needs, and the third is above two billion. Each must close the
// connection and be reported as one disconnect.
TEST_F(TcpChannelTest, ABadLengthFromTheServerClosesTheConnection) {
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"negative", std::string("\xff\xff\xff\xfe", 4) + std::string(64, 'x')},
        {"below the header", std::string("\x00\x00\x00\x05", 4) + "abcde"},
        {"over the maximum", std::string("\x7f\x00\x00\x00", 4)},
    };
    TcpTestPeer peer;
    size_t index = 0;
    for (const auto& c : cases) {
        // Each case opens one new connection to the same peer, so the case number is also the
        // connection's index there.
        ConnectTo(peer, index);
        WireFrame good;
        good.payload = "fine";
        // One write lets the good frame and the bad length arrive in the same read, which the
        // check for no frames at the end relies on.
        peer.Send(index, good.Bytes() + c.bytes);
        ASSERT_TRUE(TickUntil([&] { return channel.state() == ConnectionState::STOPPED; })) << c.name;
        EXPECT_EQ(disconnects, static_cast<int>(index) + 1) << c.name;
        EXPECT_TRUE(PollUntil([&] { return peer.PeerClosed(index); })) << c.name;
        ++index;
    }
    // The log is not reset between cases, so this is one error for each of the three.
    EXPECT_EQ(log.Count("Tcp Receive Error: "), 3u);
    EXPECT_TRUE(frames.empty());  // a stream found corrupt is dropped whole, with what was cut of it
}

// A refused connect is told through OnConnectFinish(false). OnDisconnect stays silent, since there
// was no connection to lose.
TEST_F(TcpChannelTest, RefusedConnectReportsFailure) {
    TestSupport::RefusedPort refused;
    channel.Connect("127.0.0.1", refused.port());
    ASSERT_TRUE(TickUntil([&] { return !connectResults.empty(); }));
    EXPECT_EQ(connectResults, std::vector<bool>{false});
    EXPECT_EQ(channel.state(), ConnectionState::STOPPED);
    EXPECT_EQ(log.Count("Tcp Connect Failed "), 1u);
    EXPECT_EQ(disconnects, 0);
}

// A connect that times out calls neither OnConnectFinish nor OnDisconnect, unlike a refused one;
// the state and the log line are its only signs here.
TEST_F(TcpChannelTest, ConnectTimesOutWithoutBlockingTicksAndTheChannelIsUsableAfter) {
    TcpTestPeer stuck(/*acceptNothing=*/true);
    asio::io_context io;
    asio::ip::tcp::socket filler(io);  // fills the listener's only backlog place
    filler.connect({asio::ip::make_address("127.0.0.1"), stuck.port()});

    channel.SetConnectTimeoutForTest(std::chrono::milliseconds(300));
    channel.Connect("127.0.0.1", stuck.port());
    EXPECT_EQ(channel.state(), ConnectionState::CONNECTING);
    channel.Connect("127.0.0.1", stuck.port());  // ignored while connecting
    int ticks = 0;
    ASSERT_TRUE(TickUntil([&] {
        ++ticks;
        return channel.state() == ConnectionState::STOPPED;
    }));
    EXPECT_GT(ticks, 10);  // frames kept running while the connect hung
    EXPECT_TRUE(connectResults.empty());
    EXPECT_EQ(disconnects, 0);
    EXPECT_EQ(log.Count("TcpChannel ConnectTimeoutThread: timeout"), 1u);

    TcpTestPeer peer;
    ConnectTo(peer);
    channel.Connect("127.0.0.1", peer.port());  // ignored while connected
    channel.Send(1, 1, 1, 1, "", 0, 0, 0, 0, 0, "x");
    ASSERT_TRUE(TickUntil([&] { return peer.Received(0).size() == 39; }));
    EXPECT_EQ(peer.ConnectionCount(), 1u);
    // Holds just the second attempt's result: the timed-out connect added none, and the Connect
    // call made while connected added none either.
    EXPECT_EQ(connectResults, std::vector<bool>{true});
}

// A frame whose sending had begun survives the loss of the connection and is sent again from its
// start, while one still waiting behind it is dropped. Anything sent after the reconnect follows
// the big frame.
TEST_F(TcpChannelTest, AFrameCutShortGoesOutWholeOnTheNextConnection) {
    TcpTestPeer stalled(false, "127.0.0.1", /*readNothing=*/true);
    TcpTestPeer reader;
    ConnectTo(stalled);
    // 24 MiB is meant to exceed what the socket buffers take in while the peer does not read.
    std::string big(24 * 1024 * 1024, '\0');
    // The pattern repeats every 251 bytes, so a frame resumed at the wrong place would not match
    // unless it were off by a multiple of 251.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 % 251);
    channel.Send(1, 0, 0, 0, "big", 0, 0, 0, 0, 0, big);
    // Let the kernel take what fits; the peer reads nothing, so the send stays incomplete.
    for (int i = 0; i < 200; ++i) channel.Tick(0);
    channel.Send(2, 0, 0, 0, "", 0, 0, 0, 0, 0, "queued at the failure");
    stalled.ResetConnection(0);
    ASSERT_TRUE(TickUntil([&] { return disconnects == 1; }));

    ConnectTo(reader);
    channel.Send(3, 0, 0, 0, "", 0, 0, 0, 0, 0, "after");
    // The header, the 3 bytes of "big" and the payload. The 43 added below are the frame that
    // carries "after", 38 + 5.
    const size_t bigFrame = 38 + 3 + big.size();
    ASSERT_TRUE(TickUntil([&] { return reader.Received(0).size() >= bigFrame + 43; }, std::chrono::milliseconds(20000)));
    std::string got = reader.Received(0);
    // An exact size is needed here: the dropped frame would have added 59 bytes, 38 of header and
    // 21 of text.
    ASSERT_EQ(got.size(), bigFrame + 43);
    // 24 MiB is 0x01800000, and 34 header bytes plus 3 of session id add 0x25. The next four bytes
    // are user id 1.
    EXPECT_EQ(Hex(got.substr(0, 8)), "0180002500000001");  // the big frame from its first byte
    EXPECT_TRUE(got.compare(41, big.size(), big) == 0);
    EXPECT_EQ(got.substr(bigFrame + 38), "after");  // the frame queued at the failure was dropped
}

TEST_F(TcpChannelTest, SendRefusesLongSessionIdsAndSendsNothingWhileStopped) {
    int32_t before = Network::BytesAllocator::HandedOutCount();
    channel.Send(1, 2, 3, 4, "s", 0, 0, 0, 0, 0, "payload");  // STOPPED: dropped
    // An unchanged count shows that a send while stopped keeps no chunk from the pool.
    EXPECT_EQ(Network::BytesAllocator::HandedOutCount(), before);

    TcpTestPeer peer;
    ConnectTo(peer);
    // The session id's length has a single byte in the header, so 255 is the longest that fits and
    // 256 throws before anything is sent.
    EXPECT_THROW(channel.Send(1, 0, 0, 0, std::string(256, 's'), 0, 0, 0, 0, 0), Engine::ArgumentError);
    channel.Send(1, 0, 0, 0, std::string(255, 's'), 0, 0, 0, 0, 0);
    ASSERT_TRUE(TickUntil([&] { return peer.Received(0).size() >= 38 + 255; }));
    std::string got = peer.Received(0);
    ASSERT_EQ(got.size(), 38u + 255u);  // only the frame that fits
    // Offset 37 is the last header byte, the length of the session id.
    EXPECT_EQ(static_cast<unsigned char>(got[37]), 255);
}

// A frame of exactly one receive's 1,024 bytes and a second one behind it, in one write: the Tick
// that takes the first begins the next receive, which finds the second at once and posts it. The
// first frame's callback closes the channel, so that posted receive belongs to a closed connection
// when the channel has connected again, and is dropped with its chunk given back.
TEST_F(TcpChannelTest, ResultsOfAClosedConnectionAreIgnored) {
    TcpTestPeer peer;
    ConnectTo(peer);
    // Taken once connected, so it already includes the split buffer of this connection; the later
    // checks expect the same number, not one more.
    const int32_t held = Network::BytesAllocator::HandedOutCount();
    WireFrame first, late;
    // 986 bytes of payload and the 38-byte header fill the 1,024 exactly.
    first.msgID = 1, first.payload = std::string(1024 - 38, 'a');
    late.msgID = 2, late.payload = "late";
    ASSERT_EQ(first.Bytes().size(), 1024u);
    channel.OnRevData = [this](int32_t, int32_t msgID, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                               const std::string&, std::string_view) {
        frames.push_back({});
        frames.back().msgID = msgID;
        // Closes the channel from inside its own Tick, which has to cope with the connection being
        // gone when the callback returns.
        channel.Close();
    };
    peer.Send(0, first.Bytes() + late.Bytes());
    ASSERT_TRUE(TickUntil([&] { return !frames.empty(); }));
    EXPECT_EQ(channel.state(), ConnectionState::STOPPED);
    // The late frame's chunk waits in the queue: the old codec gave its buffers back on Close.
    EXPECT_EQ(Network::BytesAllocator::HandedOutCount(), held);
    ConnectTo(peer, 1);
    // Gives the leftover receive time to be taken from the queue while the new connection is up;
    // if it were delivered, frames would hold two entries.
    for (int i = 0; i < 50; ++i) channel.Tick(0);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].msgID, 1);
    // Closing from this side is not reported as a disconnect.
    EXPECT_EQ(disconnects, 0);
    EXPECT_EQ(connectResults, (std::vector<bool>{true, true}));
    EXPECT_EQ(Network::BytesAllocator::HandedOutCount(), held);  // the new codec's buffer only
}

// With two IPv6 addresses in the list the later one, d, wins over b. With IPv4 alone the order is
// the other way round and a, the first, is taken. An empty list throws.
TEST(TcpChannelAddressTest, PrefersTheLastIPv6AddressElseTheFirstIPv4) {
    auto a = asio::ip::make_address("10.0.0.1"), b = asio::ip::make_address("fe80::1"),
         c = asio::ip::make_address("10.0.0.3"), d = asio::ip::make_address("fe80::4");
    EXPECT_EQ(TcpChannel::GetTrueIp({a, b, c, d}), d);
    EXPECT_EQ(TcpChannel::GetTrueIp({a, c}), a);
    EXPECT_THROW(TcpChannel::GetTrueIp({}), Engine::ArgumentError);
}

TEST(TcpChannelAddressTest, IPv6LiteralConnectsOverIPv6AndBadHostsThrow) {
    TcpTestPeer peer(false, "::1");
    TcpChannel channel("::1", peer.port(), "v6");
    bool ok = false;
    channel.OnConnectFinish = [&](bool r) { ok = r; };
    channel.Connect();
    ASSERT_TRUE(PollUntil([&] { return ok; }, [&] { channel.Tick(0); }));
    channel.Close();

    // Names under .invalid are reserved and never resolve. The failure comes out of Connect itself
    // as an exception, not through a callback, and leaves the channel stopped.
    TcpChannel bad("no-such-host.invalid", 1, "bad");
    EXPECT_ANY_THROW(bad.Connect());
    EXPECT_EQ(bad.state(), ConnectionState::STOPPED);
}

}  // namespace
