// The boot states over a real local update server: check, patch, hand-over to ProcInit, the boxes
// that restart a step, and the soft restart.
#include "app/LuaManager.h"
#include "network/TcpManager.h"
#include <gtest/gtest.h>

#include "BootFixture.h"
#include "app/ProcRestartHost.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "update/ProcUpdate.h"

using namespace BootTest;

namespace {

// Plays whole boots against a local server: a test sets the version reply and the archives, calls
// Boot(), then steps frames with FramesUntil until a state or a box appears. The fixture records
// the states entered and the messages sent, and the tests compare those lists with the log, the
// scene and the files on disk. Replies and package files have to be in place before Boot(),
// because the check asks for them. A click on the box or a ProcRestartHost starts a step again, so
// later expectations count requests from all steps so far.
class BootStates : public BootFixture {};

}  // namespace

TEST_F(BootStates, NormalBootChecksPatchesAndHandsOverToProcInit) {
    // The digest in the reply belongs to exactly these bytes. The second number of Reply, here 2,
    // is the version the patch leads to, and it ends up in version.txt.
    auto [zip, md5] = MakeArchive("return 2");
    server.Serve("1to2.zip", zip);
    server.SetVersionReply(server.Reply(1, 2, {{"1to2.zip", md5}}));

    // -1 means "not seen yet", since a frame count can be 0. The frames are kept as numbers so
    // that their order can be compared after the run.
    int beganAt = -1, requestAt = -1, finishAt = -1, initAt = -1;
    // A channel left from an earlier run is closed by the check.
    auto* tcp = AppFacade::tcpManager();
    tcp->CreateChannel("127.0.0.1", 1, "old");
    bool channelClosedBeforeRequest = false;
    // The sink looks at the channels at the moment the request is logged. A check after the boot
    // would only show that they were closed at some time. It captures locals by reference, so it
    // must not outlive this body.
    const int sink = Engine::Log::AddSink([&](const Engine::LogEntry& e) {
        // Searching with rfind from position 0 is a prefix test: it matches only a line that
        // starts with this text.
        if (e.text.rfind("Get Version Request: ", 0) == 0) {
            requestAt = static_cast<int>(rt.clock().frameCount);
            channelClosedBeforeRequest = tcp->channels().empty();
        }
    });
    EventCallback finishSpy([&](const std::any& p) {
        if (std::any_cast<VersionManager::MessageStruct>(&p)->e == Msg::Finish) {
            finishAt = static_cast<int>(rt.clock().frameCount);
            EXPECT_EQ(State(), "ProcUpdate") << "Finish is sent before the switch";
        }
    });
    // Registered before Boot() so that the Finish message cannot be missed.
    AppFacade::eventManager()->RegisterEvent(VersionManager::EVENT_NAME, finishSpy);

    Boot();
    ASSERT_TRUE(FramesUntil([&] {
        // The "< 0" guards keep the first frame in which each condition held; later frames do not
        // overwrite it.
        if (beganAt < 0 && ProcUpdateClient::Instance) beganAt = static_cast<int>(rt.clock().frameCount);
        // Being in ProcInit is not enough: the flag is awaited too, so the script host is up when
        // its state is checked below.
        if (initAt < 0 && State() == "ProcInit" && GameManager::initialize) initAt = static_cast<int>(rt.clock().frameCount);
        return initAt >= 0;
    }));
    Engine::Log::RemoveSink(sink);

    EXPECT_EQ(states, (std::vector<std::string>{"ProcUpdateClient", "ProcUpdate", "ProcInit"}));
    // If the client state is first seen in frame 5, a request in frame 7 passes and one in frame 6
    // fails.
    EXPECT_GE(requestAt, beganAt + 2) << "the request goes out no earlier than the second frame after onBegin";
    // Proves that the spy ran at all. Without this, the expectation inside it could pass by never
    // being reached.
    EXPECT_GE(finishAt, 0);
    EXPECT_TRUE(channelClosedBeforeRequest);
    ASSERT_NE(AppFacade::Instance().GetManager<LuaManager>("LuaManager")->LuaState(), nullptr)
        << "ProcInit started the script host again";
    // Both halves of the install are checked: the recorded version number and the script from the
    // archive.
    EXPECT_EQ(ReadFile(dir / "persist/data/data/res/version.txt"), "2");
    EXPECT_EQ(ReadFile(dir / "persist/data/Lua/Game.lua"), "return 2");

    // The order of the messages: check, download with progress, unpack, finish.
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), Msg::CheckVersion);
    EXPECT_EQ(messages.back(), Msg::Finish);
    // Gives the index of the first such message, or the list's size if there was none. A missing
    // Download or DownloadSucc therefore fails the comparison that has it on the left.
    auto at = [&](Msg m) { return std::find(messages.begin(), messages.end(), m) - messages.begin(); };
    EXPECT_LT(at(Msg::Download), at(Msg::DownloadSucc));
    EXPECT_LT(at(Msg::DownloadSucc), at(Msg::Unzip));

    // One cover, stretched over the canvas; after Finish the bar is hidden and the text is empty.
    auto covers = Covers();
    ASSERT_EQ(covers.size(), 1u);
    auto* rect = covers[0]->GetComponent<Engine::UI::RectTransform>();
    ASSERT_NE(rect, nullptr);
    // Anchors at 0 and 1 with zero offsets make the cover exactly as large as its parent, whatever
    // the screen size.
    EXPECT_EQ(rect->anchorMin, glm::vec2(0.f));
    EXPECT_EQ(rect->anchorMax, glm::vec2(1.f));
    EXPECT_EQ(rect->offsetMin(), glm::vec2(0.f));
    EXPECT_EQ(rect->offsetMax(), glm::vec2(0.f));
    EXPECT_FALSE(Find("LoadingBg/Progress")->activeSelf());
    EXPECT_EQ(TextAt("LoadingBg/ProgressText"), "");
    EXPECT_FALSE(BoxShown());
}

TEST_F(BootStates, FailedCheckWaitsForTheBoxAndOneCheckRunsAtATime) {
    // Status 500 fails the check itself, so the boot never gets as far as a patch plan.
    server.SetVersionReply("busy", 500);
    Boot();
    ASSERT_TRUE(FramesUntil([&] { return BoxShown(); }));
    EXPECT_EQ(State(), "ProcUpdateClient");
    EXPECT_EQ(TextAt("LoadingBg/ConfirmBox/Title"), "Notice");
    // Only the beginning up to the status code is compared; the text after it is left open.
    EXPECT_EQ(TextAt("LoadingBg/ConfirmBox/Body").rfind("The version check failed. Try again? 500 ", 0), 0u)
        << TextAt("LoadingBg/ConfirmBox/Body");
    EXPECT_EQ(TextAt("LoadingBg/.../TextConfirm"), "Confirm");
    EXPECT_TRUE(Find("LoadingBg/.../ButtonCancel")->activeSelf());
    // Half a second's worth of frames at 60 per second gives an automatic retry time to show up in
    // the request count.
    Frames(30);
    EXPECT_EQ(VersionRequests(), 1u) << "the boot screen never retries on its own";

    // Fixed server; the check is asked for twice in a row but runs once.
    server.SetVersionReply(server.Reply(1, 1));
    // The new reply has to be set before this click, because the click starts the check at once,
    // as CheckRunning() shows right after it.
    ASSERT_TRUE(Click("LoadingBg/.../ButtonConfirm"));
    EXPECT_FALSE(BoxShown());
    EXPECT_TRUE(ProcUpdateClient::CheckRunning());
    // While a check runs, a second call returns false and starts nothing. That keeps the total at
    // two requests: the failed one and the retry.
    EXPECT_FALSE(ProcUpdateClient::Instance->StartDoUpdateClient());
    ASSERT_TRUE(FramesUntil([&] { return State() == "ProcInit"; }));
    EXPECT_EQ(VersionRequests(), 2u);
    // The retry happens inside ProcUpdateClient, so the state is listed once and not entered
    // again.
    EXPECT_EQ(states, (std::vector<std::string>{"ProcUpdateClient", "ProcUpdate", "ProcInit"}));
}

TEST_F(BootStates, TooOldClientStopsAtTheUpdateClientBox) {
    // A first number of 2, where the other tests send 1, leads to the store box instead of a
    // patch.
    server.SetVersionReply(server.Reply(2, 1));
    Boot();
    ASSERT_TRUE(FramesUntil([&] { return BoxShown(); }));
    EXPECT_EQ(TextAt("LoadingBg/ConfirmBox/Body"), "A new version of the game is available. Please install it from the store.");
    // Remembered before the click: an unchanged count 60 frames later means that neither a new
    // check nor a patch sent a message.
    const size_t seen = messages.size();
    ASSERT_TRUE(Click("LoadingBg/.../ButtonConfirm"));
    Frames(60);
    EXPECT_FALSE(BoxShown());
    EXPECT_EQ(State(), "ProcUpdateClient");
    EXPECT_EQ(messages.size(), seen) << "confirming leads nowhere";
    EXPECT_FALSE(rt.app().quitRequested);

    // Cancel quits.
    ASSERT_TRUE(ProcUpdateClient::Instance->StartDoUpdateClient());
    ASSERT_TRUE(FramesUntil([&] { return BoxShown(); }));
    ASSERT_TRUE(Click("LoadingBg/.../ButtonCancel"));
    EXPECT_TRUE(rt.app().quitRequested);
}

TEST_F(BootStates, FailedArchiveStaysInProcUpdateUntilConfirmAfterTheFix) {
    auto [zip, md5] = MakeArchive("return 3");
    server.Serve("1to3.zip", zip);
    // The status applies to archives only. The version reply still succeeds, which is how the boot
    // reaches ProcUpdate before it fails.
    server.SetArchiveStatus(404);
    server.SetVersionReply(server.Reply(1, 3, {{"1to3.zip", md5}}));
    vm->downloadRetryTime = VersionManager::maxDownloadRetryTime;  // the next failed attempt is the last
    Boot();
    ASSERT_TRUE(FramesUntil([&] { return BoxShown(); }));
    EXPECT_EQ(State(), "ProcUpdate");
    EXPECT_TRUE(Saw(Msg::DownloadFailed));
    EXPECT_FALSE(Find("LoadingBg/.../ButtonCancel")->activeSelf()) << "DownloadFailed offers no cancel";
    EXPECT_TRUE(Find("LoadingBg/.../ButtonConfirm")->activeSelf());
    Frames(30);
    EXPECT_FALSE(Saw(Msg::Finish));
    EXPECT_EQ(State(), "ProcUpdate");
    // A version is not recorded for a patch that was not installed.
    EXPECT_FALSE(std::filesystem::exists(dir / "persist/data/data/res/version.txt"));

    server.SetArchiveStatus(200);
    // The archive status is back to 200 before the click, since Confirm starts the download again
    // from within the same state.
    ASSERT_TRUE(Click("LoadingBg/.../ButtonConfirm"));
    ASSERT_TRUE(FramesUntil([&] { return State() == "ProcInit"; }));
    EXPECT_TRUE(Saw(Msg::Finish));
    EXPECT_EQ(ReadFile(dir / "persist/data/data/res/version.txt"), "3");
}

TEST_F(BootStates, DamagedArchiveBoxRunsThePatchUpdateAgain) {
    auto [zip, md5] = MakeArchive("return 4");
    std::string damaged = zip;
    // Changing one byte in the middle keeps the length, so the digest is what gives the damage
    // away.
    damaged[damaged.size() / 2] ^= 0x55;
    // ComputeMD5 answers in upper case while the box shows lower case. The box names the expected
    // digest first and the computed one second.
    const std::string damagedMd5 = Lower(MD5Helper::ComputeMD5(std::string_view(damaged)));
    server.Serve("1to4.zip", damaged);
    server.SetVersionReply(server.Reply(1, 4, {{"1to4.zip", md5}}));
    Boot();
    ASSERT_TRUE(FramesUntil([&] { return BoxShown(); }));
    EXPECT_EQ(TextAt("LoadingBg/ConfirmBox/Body"), "The update file is damaged. Download it again? " + md5 + " " + damagedMd5);
    EXPECT_TRUE(Find("LoadingBg/.../ButtonCancel")->activeSelf());

    // Asked for twice while one runs: one plan, one more archive download, no second version query.
    server.Serve("1to4.zip", zip);
    // Restarts the counts at the confirm. The version query made by the boot itself is no longer
    // counted, so 0 is expected below.
    log.Clear();
    ASSERT_TRUE(Click("LoadingBg/.../ButtonConfirm"));
    ASSERT_TRUE(ProcUpdate::UpdateRunning());
    // The second request is turned away with a log line, which is counted below; it is not queued
    // for later.
    ProcUpdate::Instance->StartUpdate();
    ASSERT_TRUE(FramesUntil([&] { return State() == "ProcInit"; }));
    EXPECT_EQ(log.Count("Download Update Package request: "), 1u);
    EXPECT_EQ(log.Count("the patch update is already running"), 1u);
    EXPECT_EQ(VersionRequests(), 0u);
    EXPECT_EQ(ReadFile(dir / "persist/data/Lua/Game.lua"), "return 4");
}

TEST_F(BootStates, SoftRestartRunsTheBootAgainWithOneCover) {
    // The reply (1, 1) lists no archive, so nothing from the server replaces this packaged script.
    WriteFile(dir / "package/Lua/Game.lua", "Game = {}\nfunction Game.OnInitOK() end\nreturn Game");
    server.SetVersionReply(server.Reply(1, 1));
    Boot();
    ASSERT_TRUE(FramesUntil([&] { return State() == "ProcInit"; }));
    for (int round = 0; round < 2; ++round) {
        // Without this, a Finish left from the round before would satisfy the check at the end of
        // this one.
        messages.clear();
        gm->ChangeState(std::make_shared<ProcRestartHost>(), false);
        // The restart has to be seen leaving first. The state before it was already ProcInit, so
        // waiting for that alone could succeed at once.
        ASSERT_TRUE(FramesUntil([&] { return State() == "ProcUpdateClient"; }));
        ASSERT_TRUE(FramesUntil([&] { return State() == "ProcInit"; }));
        EXPECT_EQ(Covers().size(), 1u) << "an earlier cover is replaced, not stacked";
        EXPECT_TRUE(Saw(Msg::Finish));
    }
    // One request from the first boot and one from each of the two rounds.
    EXPECT_EQ(VersionRequests(), 3u);

    // The scripts ask for the restart themselves; the whole boot runs again and ends in a fresh script
    // state that knows nothing of the old one.
    ASSERT_TRUE(FramesUntil([&] { return GameManager::initialize; }));
    auto* lua = AppFacade::Instance().GetManager<LuaManager>("LuaManager");
    ASSERT_NE(lua->LuaState(), nullptr);
    // The global marks the old script state, and the same chunk then asks for the restart from
    // inside that state.
    lua->LuaState()->DoString("leftover = true\n"
                              "HostFramework.AppFacade.gameManager:ChangeState(HostFramework.ProcRestartHost(), false)",
                              "=restart");
    ASSERT_TRUE(FramesUntil([&] { return State() == "ProcUpdateClient"; }));
    // The flag has to drop during the restart; otherwise the wait below could be met by the boot
    // before.
    EXPECT_FALSE(GameManager::initialize);
    ASSERT_TRUE(FramesUntil([&] { return State() == "ProcInit" && GameManager::initialize; }));
    // LuaState() is asked for again because the restart replaced the state. The chunk returns true
    // only if the mark is gone.
    auto fresh = lua->LuaState()->DoString("return leftover == nil", "=check");
    ASSERT_FALSE(fresh.empty());
    EXPECT_TRUE(fresh[0].AsBool());
    EXPECT_EQ(VersionRequests(), 4u);

    // Only the remaining cover answers: a failure shows exactly one box.
    server.SetVersionReply("busy", 503);
    gm->ChangeState(std::make_shared<ProcRestartHost>(), false);
    ASSERT_TRUE(FramesUntil([&] { return BoxShown(); }));
    // Counted over all covers: a second cover still listening would open its own box and make this
    // 2.
    size_t shown = 0;
    for (auto* c : Covers())
        if (c->Find("ConfirmBox")->activeSelf()) ++shown;
    EXPECT_EQ(shown, 1u);
}

TEST_F(BootStates, MissingCoverIsLoggedAndTheCheckRunsWithoutIt) {
    // Bundle files carry lower-case names, so the constant is lowered before the file is removed.
    std::filesystem::remove(dir / "package/data" / (Lower(ProcUpdateClient::kCoverBundle) + ".bundle"));
    server.SetVersionReply(server.Reply(1, 1));
    Boot();
    ASSERT_TRUE(FramesUntil([&] { return State() == "ProcInit"; }));
    EXPECT_TRUE(log.Contains("the check runs without it"));
    EXPECT_TRUE(Covers().empty());
    EXPECT_EQ(VersionRequests(), 1u);
}
