// The "TCP" manager ticking its channels in the frame loop, and the channel as the scripts use it.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "lua/Lua.h"
#include "network/TcpChannel.h"
#include "network/TcpManager.h"
#include "network/TcpTestPeer.h"

using HostFramework::TcpManager;
using Network::ConnectionState;
using TestSupport::PollUntil;
using TestSupport::TcpTestPeer;
using TestSupport::WireFrame;

namespace {

// The manager sits on a scene object and is ticked by the runtime's frames; the tests step frames
// and never tick a channel themselves.
class TcpManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Log::Reset();
        manager = Engine::SceneObject::Create("GameManager")->AddComponent<TcpManager>();
    }
    // Frames on the manual clock until pred holds; the peer runs on its own thread.
    bool FramesUntil(const std::function<bool()>& pred) {
        return PollUntil(pred, [this] { rt.StepFrames(1); });
    }

    Engine::LogCapture log;
    Engine::Runtime rt;
    TcpManager* manager = nullptr;
};

TEST_F(TcpManagerTest, ChannelsAreKeptByTagAndClosedForGood) {
    TcpTestPeer peer;
    auto game = manager->CreateChannel("127.0.0.1", peer.port(), "game");
    // The tag alone decides: another host and port under a known tag give back the existing
    // channel, which keeps its first address.
    auto same = manager->CreateChannel("10.1.2.3", 1, "game");
    EXPECT_EQ(game, same);
    EXPECT_EQ(same->host, "127.0.0.1");
    EXPECT_EQ(same->port, peer.port());
    EXPECT_EQ(game->state(), ConnectionState::STOPPED);  // creating never connects

    auto chat = manager->CreateChannel("127.0.0.1", peer.port(), "chat");
    manager->Connect("127.0.0.1", peer.port(), "game");
    manager->Connect("127.0.0.1", peer.port(), "nobody");  // no such tag: nothing
    chat->Connect();
    ASSERT_TRUE(FramesUntil([&] { return game->IsConnected() && chat->IsConnected(); }));

    // Close also takes the channel out of the manager, leaving only "chat". The shared pointer
    // held here keeps the object alive, so its state can still be read.
    manager->Close("game");
    EXPECT_EQ(game->state(), ConnectionState::STOPPED);
    EXPECT_EQ(manager->channels().size(), 1u);
    // As the closed channel still exists, the new one cannot have been given its address, and the
    // comparison is reliable.
    EXPECT_NE(manager->CreateChannel("127.0.0.1", peer.port(), "game"), game);  // a new one

    manager->CloseAll();
    EXPECT_TRUE(manager->channels().empty());
    EXPECT_EQ(chat->state(), ConnectionState::STOPPED);
}

// Closing a channel from its own callback changes the manager's set of channels, and drops the
// last reference to that channel, while a tick is under way. The other channel must go on working
// afterwards.
TEST_F(TcpManagerTest, ACallbackMayRemoveItsOwnChannelDuringTheTick) {
    TcpTestPeer peer;
    auto first = manager->CreateChannel("127.0.0.1", peer.port(), "first");
    auto second = manager->CreateChannel("127.0.0.1", peer.port(), "second");
    int secondFrames = 0;
    first->OnConnectFinish = [this](bool) { manager->Close("first"); };
    second->OnRevData = [&](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                            const std::string&, std::string_view) { ++secondFrames; };
    first->Connect();
    second->Connect();
    // Expires once the manager has let go of the channel, which shows that it is really destroyed
    // and not merely closed.
    std::weak_ptr<Network::TcpChannel> watch = first;
    first.reset();  // the manager holds the only reference now
    ASSERT_TRUE(FramesUntil([&] { return watch.expired() && second->IsConnected(); }));
    ASSERT_TRUE(PollUntil([&] { return peer.ConnectionCount() == 2; }));
    // The peer may have accepted the two connections in either order, so both get a frame; only
    // the one to the open channel is counted.
    for (size_t i = 0; i < 2; ++i) peer.Send(i, WireFrame{}.Bytes());
    ASSERT_TRUE(FramesUntil([&] { return secondFrames == 1; }));
    EXPECT_EQ(manager->channels().size(), 1u);
}

TEST_F(TcpManagerTest, ScriptsTalkThroughTheChannelAndItsCallbacks) {
    TcpTestPeer peer;
    Lua::State state;
    state.BindClasses();
    state.SetGlobal("tcp", manager);
    state.SetGlobal("port", static_cast<int>(peer.port()));
    // The script sends from inside OnConnectFinish, so its frames go out only once connected. Each
    // callback adds one line to the log: the connect is first, then the two frames, then the
    // disconnect. A nil payload counts as an empty one.
    state.DoString(R"(
        log = {}
        ch = tcp:CreateChannel("127.0.0.1", port, "game")
        ch.OnConnectFinish = function(ok)
            log[#log + 1] = "connect " .. tostring(ok)
            ch:Send(1, 2, 3, 4, "ab", 5, 6, 7, 8, 9, "\1\2\3")
            ch:Send(10, 0, 0, 0, "", 255, 0, 0, 0, 0, nil)
        end
        ch.OnRevData = function(u, m, r, q, s, f, a, rv, dv, sid, data)
            log[#log + 1] = table.concat({u, m, r, q, s, f, a, rv, dv, sid, #data, data}, ",")
            if data == "boom" then error("script fault") end
        end
        ch.OnDisconnect = function() log[#log + 1] = "disconnect" end
        assert(ch.OnRevData ~= nil and ch.tag == "game" and not ch.IsConnected)
        ch:Connect()
    )");
    // 43 bytes for the first frame, with 2 of session id and 3 of payload, and 38 for the second,
    // which has neither.
    ASSERT_TRUE(FramesUntil([&] { return peer.Received(0).size() == 43 + 38; }));
    std::string got = peer.Received(0);
    EXPECT_EQ(got.substr(0, 4), std::string("\0\0\0\x27", 4));
    EXPECT_EQ(got.substr(38, 5), "ab\x01\x02\x03");
    // The flag follows six four-byte numbers, so it is at offset 24 of the second frame, which
    // begins at 43.
    EXPECT_EQ(static_cast<unsigned char>(got[43 + 24]), 255);

    WireFrame a;
    // This payload makes the script's callback fail after it has written its log line. The next
    // frame comes in the same write and must still be delivered.
    a.userID = 7, a.flag = 254, a.sessionID = "s1", a.payload = "boom";
    WireFrame b;
    b.userID = 8, b.payload = std::string("x\0y", 3);
    peer.Send(0, a.Bytes() + b.Bytes());
    // The connect and both frames make three entries. Closing the peer before they are there could
    // mix the disconnect into the checks.
    ASSERT_TRUE(FramesUntil([&] { return state.DoString("return #log")[0].AsNumber() == 3; }));
    peer.CloseConnection(0);
    ASSERT_TRUE(FramesUntil([&] { return state.DoString("return #log")[0].AsNumber() == 4; }));

    auto entry = [&](int i) { return state.DoString("return log[" + std::to_string(i) + "]")[0].AsText(); };
    EXPECT_EQ(entry(1), "connect true");
    EXPECT_EQ(entry(2), "7,0,0,0,0,254,0,0,0,s1,4,boom");
    // The empty session id leaves two commas in a row. The length 24 is given because the text has
    // a zero byte near its end.
    EXPECT_EQ(entry(3), std::string("8,0,0,0,0,0,0,0,0,,3,x\0y", 24));  // after the failing callback
    EXPECT_EQ(entry(4), "disconnect");
    // The script's error is caught and logged once for the failing frame, and the connection stays
    // up.
    EXPECT_EQ(log.Count("TcpChannel OnRevData error: "), 1u);
    EXPECT_TRUE(log.Contains("script fault"));
}

}  // namespace
