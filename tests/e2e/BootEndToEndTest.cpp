// The whole start of the sample game as a player's phone would run it: gameshell against the
// development server on loopback, through version check, patch download, unpacking, the scripts and
// the game's TCP login; then a second start that is already up to date.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/DumpLookup.h"
#include "support/Png.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using TestSupport::BinPath;
using TestSupport::DumpComponent;
using TestSupport::DumpObject;
using TestSupport::ReadFile;
using TestSupport::WriteFile;

namespace {

const fs::path kSample = fs::path(SHELL_BINARY_DIR) / "sample";
const fs::path kSampleSource = fs::path(SHELL_SOURCE_DIR) / "sample";

std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

int32_t BigEndian(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int32_t>((uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3]);
}

// Positions of the lines, in the order given, must rise through the log.
::testing::AssertionResult InOrder(const std::string& log, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (auto& l : lines) {
        size_t found = log.find(l, at);
        if (found == std::string::npos) return ::testing::AssertionFailure() << "missing or out of order: " << l;
        at = found + l.size();
    }
    return ::testing::AssertionSuccess();
}

class BootEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "server");
        fs::copy_file(kSample / "server/1to2.zip", dir / "server/1to2.zip");
        server = std::make_unique<TestSupport::ChildProcess>(
            BinPath("devserver"),
            std::vector<std::string>{"--root", (dir / "server").string(), "--http-port", "0", "--tcp-port", "0",
                                     "--tcp-reply", "welcome player42"},
            (dir / "devserver.out").string());
        ASSERT_TRUE(server->WaitForOutput("tcp ")) << server->Output();
        std::string out = server->Output();
        httpPort = std::stoi(out.substr(out.find("http ") + 5));
        tcpPort = std::stoi(out.substr(out.find("tcp ") + 4));

        auto entry = nlohmann::json::parse(ReadFile(kSample / "server/1to2.json"));
        nlohmann::json reply = {{"apk_version", "1"},
                                {"host", "http://127.0.0.1:" + std::to_string(httpPort) + "/"},
                                {"current", {{"resversion", "2"}}},
                                {"resources", {entry}}};
        WriteFile(dir / "server/version.json", reply.dump());

        fs::copy(kSample / "package", dir / "package", fs::copy_options::recursive);
        nlohmann::json config = {{"downLoadServerUrl", "http://127.0.0.1:" + std::to_string(httpPort) + "/"},
                                 {"gameServer", {{"host", "127.0.0.1"}, {"port", tcpPort}}},
                                 {"quitWhenLoggedIn", true}};
        WriteFile(dir / "package/res/internal/configurl.txt", config.dump());
        WriteFile(dir / "sim.json", nlohmann::json{{"analytics", {{"file", (dir / "analytics.jsonl").string()}}}}.dump());
    }
    void TearDown() override {
        if (server) server->Signal(SIGTERM);
    }

    // Unpaced unless `paced`: then frames follow the target frame rate, as on a phone.
    TestSupport::ProcessResult Start(std::vector<std::string> more = {}, bool paced = false) {
        std::vector<std::string> args = {"--package", (dir / "package").string(), "--data", (dir / "data").string(),
                                         "--sim", (dir / "sim.json").string(), "--seconds", "60",
                                         "--log-level", "info"};
        if (!paced) args.push_back("--fast");
        args.insert(args.end(), more.begin(), more.end());
        return TestSupport::RunProgram(BinPath("gameshell"), args);
    }

    std::vector<std::string> FunnelStages() const {
        std::vector<std::string> stages;
        std::ifstream in(dir / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) {
            auto e = nlohmann::json::parse(line, nullptr, false);
            if (e.is_discarded() || e.value("name", "") != "hotfix" || e.value("service", "") != "firebase") continue;
            auto params = e["parameters"];
            if (params.is_object() && params.contains("name")) stages.push_back(params["name"].get<std::string>());
        }
        return stages;
    }

    TestSupport::TempDir dir;
    std::unique_ptr<TestSupport::ChildProcess> server;
    int httpPort = 0, tcpPort = 0;
};

}  // namespace

TEST_F(BootEndToEnd, FirstStartPatchesThenTheGameLogsInAndTheNextStartFetchesNothing) {
    auto first = Start();
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_TRUE(InOrder(first.output, {"AppFacade.StartUp start", "process state begins: ProcUpdateClient",
                                       "Get Version Request: ", "resversion=1", "process state begins: ProcUpdate",
                                       "Download Update Package request: ", "process state begins: ProcInit",
                                       "LuaState start", "Game: started with patched scripts", "Game: connected true",
                                       "Game: answer to message 1001 for user 42: welcome player42",
                                       "process state begins: LobbyState", "Game: in the lobby (patched scripts)"}))
        << first.output;

    // The unpacked files are the patch's own, and the patch number is recorded.
    EXPECT_EQ(ReadFile(dir / "data/data/data/res/version.txt"), "2");
    EXPECT_EQ(ReadFile(dir / "data/data/Lua/GameBuild.lua"), ReadFile(kSampleSource / "patches/2/Lua/GameBuild.lua"));
    EXPECT_EQ(ReadFile(dir / "data/data/data/res/internal/language/language.txt"),
              ReadFile(kSampleSource / "patches/2/data/res/internal/language/language.txt"));

    // The login frame as it crossed the wire.
    std::string frames = ReadFile(dir / "server/frames.log");
    ASSERT_EQ(std::count(frames.begin(), frames.end(), '\n'), 1) << frames;
    auto f = FromHex(frames.substr(0, frames.find('\n')));
    const std::string session = "sample-session", payload = "login:player42";
    ASSERT_EQ(f.size(), 38 + session.size() + payload.size());
    EXPECT_EQ(BigEndian(f, 0), static_cast<int32_t>(34 + session.size() + payload.size()));
    EXPECT_EQ(BigEndian(f, 4), 42);    // user
    EXPECT_EQ(BigEndian(f, 8), 1001);  // message
    EXPECT_EQ(BigEndian(f, 12), 0);    // room
    EXPECT_EQ(BigEndian(f, 16), 1);    // request
    EXPECT_EQ(BigEndian(f, 20), 1);    // sequence
    EXPECT_EQ(f[24], 0);               // flag
    EXPECT_EQ(BigEndian(f, 25), 1);
    EXPECT_EQ(BigEndian(f, 29), 1);
    EXPECT_EQ(BigEndian(f, 33), 1);
    EXPECT_EQ(f[37], session.size());
    EXPECT_EQ(std::string(f.begin() + 38, f.begin() + 38 + session.size()), session);
    EXPECT_EQ(std::string(f.begin() + 38 + session.size(), f.end()), payload);

    // The funnel of the first start, in order.
    auto stages = FunnelStages();
    std::string joined;
    for (auto& s : stages) joined += s + " ";
    EXPECT_TRUE(InOrder(joined, {"hotfix_main_start_start", "hotfix_appfacade_startup_start", "hotfix_appfacade_startup_end",
                                 "hotfix_main_start_end", "hotfix_resourcemanager_init_start", "hotfix_cover_init_end",
                                 "hotfix_local_version_retrieve", "hotfix_version_retrieve", "hotfix_version_retrieve_end",
                                 "hotfix_download_start", "hotfix_download_end", "hotfix_unzip_start", "hotfix_unzip_end"}))
        << joined;

    auto second = Start();
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_TRUE(InOrder(second.output, {"resversion=2", "process state begins: ProcInit", "Game: in the lobby (patched scripts)"}))
        << second.output;
    EXPECT_EQ(second.output.find("Download Update Package request: "), std::string::npos) << "nothing to fetch";
    EXPECT_EQ(ReadFile(dir / "data/data/data/res/version.txt"), "2");
}

TEST_F(BootEndToEnd, TheSecondStartsDumpShowsTheLobbysStyledTitle) {
    ASSERT_EQ(Start().exitCode, 0);
    const fs::path file = dir / "ui.json";
    auto second = Start({"--dump-ui", file.string()});
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_TRUE(InOrder(second.output, {"Game: lobby title styled as LobbyTitle", "Game: in the lobby"})) << second.output;
    auto dump = nlohmann::json::parse(ReadFile(file));
    EXPECT_EQ(dump["format"], "gameshell-ui");
    auto title = DumpObject(dump, "LobbyLayer/Title");
    ASSERT_TRUE(title.is_object()) << dump.dump(1);
    std::vector<std::string> types;
    for (auto& c : title["components"]) types.push_back(c["type"]);
    EXPECT_EQ(types, (std::vector<std::string>{"Engine.UI.Text", "HostFramework.CommonText", "HostFramework.CustomGradient",
                                               "Engine.UI.Shadow", "Engine.UI.RingOutline", "Engine.UI.ContentSizeFitter"}));
    const auto& text = title["components"][0];
    EXPECT_EQ(text["text"], "Lobby");
    EXPECT_EQ(text["font"], "Title");
    EXPECT_EQ(text["fontSize"], 48);
    EXPECT_EQ(text["quads"], 5 * 2 * 61);  // shadow doubles each glyph, the outline puts 60 copies under each quad
    // Sized to the text: its preferred width at 48 of the 32-size font's advances.
    EXPECT_EQ(title["rect"][2], text["preferred"][0]);

    auto badge = DumpObject(dump, "LobbyLayer/Badge");
    ASSERT_TRUE(badge.is_object());
    EXPECT_EQ(badge["components"][0]["text"], "VIP");
    EXPECT_EQ(badge["components"][0]["quads"], 3 * 61);
}

TEST_F(BootEndToEnd, TheSampleFetchesAndUnpacksAnExtraPackOnWorkerJobsWhileFramesRun) {
    auto entry = nlohmann::json::parse(ReadFile(kSample / "server/1to2.json"));
    auto config = nlohmann::json::parse(ReadFile(dir / "package/res/internal/configurl.txt"));
    config["extra"] = {{"file", entry["file"]}, {"md5", entry["md5"]}, {"size", std::stoll(entry["size"].get<std::string>())}};
    WriteFile(dir / "package/res/internal/configurl.txt", config.dump());

    auto run = Start();
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(InOrder(run.output, {"Extra: download { \"errorCode\": 0, \"response\": \"succ\"",
                                     "Extra: unpack { \"errorCode\": 0,", "frames ran meanwhile"}))
        << run.output;
    const size_t at = run.output.rfind("Extra: ", run.output.find(" frames ran meanwhile"));
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(std::stoi(run.output.substr(at + 7)), 1) << "the main thread went on with its frames";
    EXPECT_TRUE(ReadFile(dir / ("data/extra/" + entry["file"].get<std::string>())) == ReadFile(kSample / "server/1to2.zip"))
        << "the archive arrived byte-identical";
    EXPECT_EQ(ReadFile(dir / "data/extra/unpacked/Lua/GameBuild.lua"),
              ReadFile(kSampleSource / "patches/2/Lua/GameBuild.lua"));
}

// The caption of the lobby notice's OK button, one of the shell's own localised texts, in a UI dump.
std::string OkCaption(const fs::path& dumpFile) {
    auto o = DumpObject(nlohmann::json::parse(ReadFile(dumpFile)), "LobbyLayer/Notice/PopupBgSmall/OkButton/CommonText");
    return o.is_object() ? o["components"][0]["text"].get<std::string>() : std::string("(no caption)");
}

TEST_F(BootEndToEnd, TheOkCaptionFollowsTheLanguageAndThePatchedTableCountsFromTheNextStart) {
    auto caption = [&](const fs::path& file) { return OkCaption(file); };
    auto closeActive = [&](const fs::path& file) {
        auto o = DumpObject(nlohmann::json::parse(ReadFile(file)), "PopupBgSmall/CommonCloseBtn");
        return o.is_object() ? o["activeSelf"].get<bool>() : true;
    };
    // The first start brings the patch after the tables were read: the built-in caption.
    const fs::path first = dir / "first.json", second = dir / "second.json";
    auto one = Start({"--language", "German", "--dump-ui", first.string()});
    ASSERT_EQ(one.exitCode, 0) << one.output;
    EXPECT_EQ(caption(first), "Bestätigen");
    EXPECT_FALSE(closeActive(first));
    auto two = Start({"--language", "German", "--dump-ui", second.string()});
    ASSERT_EQ(two.exitCode, 0) << two.output;
    EXPECT_EQ(caption(second), "Verstanden");
    auto english = Start({"--dump-ui", second.string()});
    ASSERT_EQ(english.exitCode, 0) << english.output;
    EXPECT_EQ(caption(second), "OK");
}

// The scripts choose the language through the key-value store; the tables are read at start-up, so the
// choice shows from the next start, with no --language given.
TEST_F(BootEndToEnd, AScriptsLanguageChoiceShowsGermanTextsFromTheNextStart) {
    const fs::path configFile = dir / "package/res/internal/configurl.txt";
    auto config = nlohmann::json::parse(ReadFile(configFile));
    config["language"] = "German";
    WriteFile(configFile, config.dump());
    const fs::path first = dir / "first.json", second = dir / "second.json";
    auto one = Start({"--dump-ui", first.string()});
    ASSERT_EQ(one.exitCode, 0) << one.output;
    EXPECT_TRUE(InOrder(one.output, {"LoadingUI: Download complete", "Language: German chosen", "Game: in the lobby"}))
        << one.output;
    EXPECT_EQ(OkCaption(first), "OK") << "read before the scripts chose";

    config.erase("language");
    WriteFile(configFile, config.dump());
    auto two = Start({"--dump-ui", second.string()});
    ASSERT_EQ(two.exitCode, 0) << two.output;
    EXPECT_EQ(two.output.find("Language: "), std::string::npos) << "nothing chose again";
    EXPECT_EQ(OkCaption(second), "Verstanden") << "the patched German table";
    // The boot screen's words follow the scripts' "select_lan" the same way.
    EXPECT_EQ(one.output.find("LoadingUI: Clientversion"), std::string::npos) << one.output;
    EXPECT_TRUE(InOrder(two.output, {"LoadingUI: Clientversion wird geprüft...", "Game: in the lobby"})) << two.output;
}

TEST_F(BootEndToEnd, TheLobbysHeroIconButtonAndBarAreStyledFromTheirTables) {
    ASSERT_EQ(Start().exitCode, 0);
    const fs::path file = dir / "ui.json";
    auto second = Start({"--dump-ui", file.string()});
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_TRUE(InOrder(second.output, {"Game: hero icon styled as IconSizeXL"})) << second.output;
    EXPECT_EQ(second.output.find("not fit"), std::string::npos) << second.output;
    auto dump = nlohmann::json::parse(ReadFile(file));
    auto size = [&](const std::string& suffix) {
        auto o = DumpObject(dump, "LobbyLayer/" + suffix);
        return o.is_object() ? std::vector<float>{o["rect"][2].get<float>(), o["rect"][3].get<float>()} : std::vector<float>{};
    };
    auto component = [&](const std::string& suffix, const char* type) {
        return DumpComponent(DumpObject(dump, "LobbyLayer/" + suffix), type);
    };
    struct Case {
        const char* path;
        std::vector<float> size;
        const char* sprite;
    } cases[] = {
        {"Hero", {96, 96}, nullptr},           {"Hero/Unscale", {96, 96}, nullptr},
        {"Hero/Frame", {100, 100}, nullptr},   {"Hero/Scale/Picture", {84, 84}, nullptr},
        {"OkButton/Bg", {180, 56}, "btn_green"}, {"Progress", {240, 18}, nullptr},
        {"Progress/Background", {240, 18}, "bar_bg"}, {"Progress/Fill Area/Fill", {232, 12}, "bar_fill"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(size(c.path), c.size) << c.path;
        if (c.sprite) {
            EXPECT_EQ(component(c.path, "Engine.UI.Image")["sprite"], c.sprite) << c.path;
        }
    }
    for (const char* styled : {"Hero/Level", "OkButton/Caption", "Progress/ProgressText"}) {
        EXPECT_EQ(component(styled, "HostFramework.CommonText")["nameType"], "LobbyBadge") << styled;
        EXPECT_EQ(component(styled, "Engine.UI.Text")["fontSize"], 24) << styled;
    }
    EXPECT_EQ(component("OkButton/Caption", "Engine.UI.Text")["text"], "Play");
}

// Paced frames: at half speed the timeline's step then differs from the frame time by more than the
// video's tolerance, so the video is held at the timeline's position.
TEST_F(BootEndToEnd, TheSampleCutscenesVideoPlaysWithTheFramesAndIsHeldWhenSlowedPausedOrScrubbed) {
    auto config = nlohmann::json::parse(ReadFile(dir / "package/res/internal/configurl.txt"));
    config["timeline"] = true;
    WriteFile(dir / "package/res/internal/configurl.txt", config.dump());

    auto run = Start({}, true);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(InOrder(run.output, {"Timeline: tracks Video and Subs, no track Missing: true, signal Cue at 1.5",
                                     "Timeline: a clip of a missing track: no track Missing", "Timeline: state 1, video clip of 4 s",
                                     "video: play intro", "Timeline: speed 0.5", "video: seek intro", "video: pause intro",
                                     "video: seek intro", "Timeline: speed 1", "video: play intro", "video: pause intro",
                                     "Timeline: state 0, caption bar_bg", "video: seek intro 1.25", "video: seek intro 2.5",
                                     "Timeline: scrubbed to 2.5, caption btn_green"}))
        << run.output;
    const size_t slowed = run.output.find("Timeline: speed 0.5");
    const std::string before = run.output.substr(0, slowed);
    EXPECT_EQ(before.find("video: seek"), std::string::npos) << "in step with the frames the video only plays";
    EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;
}

TEST_F(BootEndToEnd, TheSampleCamerasFitTheScreenShapeInTheDump) {
    struct Screen {
        std::string size;
        double mainFov, storyFov, shapeFov;
        bool only4x3, only16x9, onlyWide;
    } screens[] = {
        {"1024x768", 20, 20, 10, true, false, false},
        {"2340x1080", 12.3076925, 15, 25, false, false, true},
    };
    for (auto& s : screens) {
        SCOPED_TRACE(s.size);
        const fs::path file = dir / ("ui-" + s.size + ".json");
        auto run = Start({"--screen", s.size, "--dump-ui", file.string()});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(InOrder(run.output, {"Scene3D: screen " + s.size + ", camera fov", "Game: in the lobby"})) << run.output;
        EXPECT_TRUE(InOrder(run.output, {"HexLinedraw_ReturnsCorrectLine #1:False", "HexLinedraw_ReturnsCorrectLine #2:True"}));
        auto dump = nlohmann::json::parse(ReadFile(file));
        auto object = [&](const char* path) { return DumpObject(dump, path); };
        auto component = [&](const char* path, const char* type) { return DumpComponent(object(path), type); };
        EXPECT_EQ(component("Scene3D/MainCamera", "Engine.Camera")["fieldOfView"], s.mainFov) << dump.dump(1);
        EXPECT_EQ(component("Scene3D/MainCamera", "Engine.Camera")["depthTextureMode"], 1);
        EXPECT_EQ(component("Scene3D/MainCamera", "Engine.CameraBrain")["blendTime"], 0.5);
        EXPECT_EQ(component("Scene3D/StoryCamera", "Engine.VirtualCamera")["lensFieldOfView"], s.storyFov);
        EXPECT_EQ(component("Scene3D/ShapeCamera", "Engine.Camera")["fieldOfView"], s.shapeFov);
        EXPECT_EQ(object("Scene3D/Only4x3")["activeSelf"], s.only4x3);
        EXPECT_EQ(object("Scene3D/Only16x9")["activeSelf"], s.only16x9);
        EXPECT_EQ(object("Scene3D/OnlyWide")["activeSelf"], s.onlyWide);
        // The flag's label follows it on the canvas: shown, and right of the middle, as the flag is
        // right of the camera.
        auto label = object("init/ScreenCanvas2D/LobbyLayer/FlagLabel");
        ASSERT_TRUE(label.is_object());
        EXPECT_EQ(object("init/ScreenCanvas2D/LobbyLayer/FlagLabel/Content")["activeSelf"], true);
        EXPECT_GT(label["rect"][0].get<double>() + label["rect"][2].get<double>() / 2, 640.0);
    }
}

// The sample's touch pad played by the sample's touch sim file. The steps count from the frame the pad
// appears, so every line is checked at its frame counted the same way: a tap, a long press once its
// second is over (60 frames at 60 a second), a drag that ends in click-only, a two-finger pinch,
// the wheel, and the Return key submitting the pad that the first tap selected.
TEST_F(BootEndToEnd, TheSampleTouchPadAnswersTheTouchSimAtTheFramesThePointerRulesGive) {
    ASSERT_EQ(Start().exitCode, 0);  // patched: the next start's scripts come up in a few frames
    auto config = nlohmann::json::parse(ReadFile(dir / "package/res/internal/configurl.txt"));
    config.erase("quitWhenLoggedIn");  // the steps go on after the lobby
    WriteFile(dir / "package/res/internal/configurl.txt", config.dump());
    const fs::path ui = dir / "touch-ui.json";
    // Unpaced frames cost a fraction of a millisecond, and the version check's round trip over a busy
    // loopback can take many of them: the frame budget leaves the boot seconds to reach the pad.
    auto run = TestSupport::RunProgram(BinPath("gameshell"), {"--package", (dir / "package").string(), "--data", (dir / "data").string(),
                                                              "--sim", (kSampleSource / "touch.sim.json").string(), "--frames", "200000",
                                                              "--fast", "--log-level", "info", "--dump-ui", ui.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string start = "input: ScreenCanvas2D/TouchPad is there at frame ";
    const size_t at = run.output.find(start);
    ASSERT_NE(at, std::string::npos) << run.output;
    const int base = std::stoi(run.output.substr(at + start.size()));

    std::vector<std::string> got;
    const std::regex line(R"(Touch: (.+) at frame (\d+))");
    for (std::sregex_iterator it(run.output.begin(), run.output.end(), line), end; it != end; ++it)
        got.push_back((*it)[1].str() + " @" + std::to_string(std::stoi((*it)[2].str()) - base));
    // Held 60 frames of 1/60 s is the threshold itself on the 32-bit game clock, so its rounding at
    // the run's start time decides between frame 100 and 101 (the strict rule is checked on the
    // manual clock in PointerInputTest); earlier or later is wrong.
    for (auto& g : got)
        if (g == "longPress 1 @100" || g == "longPress 1 @101") g = "longPress 1 @100..101";
    EXPECT_EQ(got, (std::vector<std::string>{
                       "select @30", "down 0 @30", "updateSelect @30",                              // tap
                       "up 0 @32", "button click @32", "click @32", "clickOnly @32",               //
                       "down 0 @40", "longPress 1 @100..101",                                      // long press
                       "up 0 @120", "button click @120", "click @120", "clickOnly @120",           //
                       "down 0 @130", "dragBegin 0 @132", "drag 0 @132",                           // drag
                       "up 0 @134", "button click @134", "clickOnly @134", "dragEnd 0 @134",       //
                       "down 0 @150", "down 1 @151", "dragBegin 1 @153", "pinch -0.480 @153",      // pinch
                       "up 1 @155", "button click @155", "click @155", "clickOnly @155", "dragEnd 1 @155",
                       "up 0 @156", "button click @156", "click @156", "clickOnly @156",           //
                       "pinch 0.200 @160",                                                         // wheel
                       "button click @170"}))                                                      // Return
        << run.output;

    // The pad stays selected: its image shows the selected tint over its own colour.
    auto dump = nlohmann::json::parse(ReadFile(ui));
    const auto pad = DumpObject(dump, "ScreenCanvas2D/TouchPad");
    ASSERT_TRUE(pad.is_object()) << "no touch pad in the dump";
    auto image = DumpComponent(pad, "Engine.UI.Image");
    ASSERT_TRUE(image["tint"].is_array()) << pad.dump(1);
    EXPECT_EQ(image["color"], nlohmann::json::parse("[1, 1, 1, 1]"));
    EXPECT_FLOAT_EQ(image["tint"][0].get<float>(), 245 / 255.f);
    EXPECT_EQ(DumpComponent(pad, "Engine.UI.Button")["state"], "selected");
}

TEST_F(BootEndToEnd, PointerStrokesPaintTheBoardAndItsMaskIsWrittenAsAPng) {
    auto config = nlohmann::json::parse(ReadFile(dir / "package/res/internal/configurl.txt"));
    config["paint"] = {{"mask", "paint-mask.png"}, {"strokes", 2}};
    WriteFile(dir / "package/res/internal/configurl.txt", config.dump());
    auto sim = nlohmann::json::parse(ReadFile(kSampleSource / "paint.sim.json"));
    sim["analytics"] = {{"file", (dir / "analytics.jsonl").string()}};
    WriteFile(dir / "sim.json", sim.dump());

    // Paced frames, as on a phone; the strokes count their frames from the pad's first frame.
    auto run = Start({}, true);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(InOrder(run.output, {"Paint: stroke 1 painted", "Paint: stroke 2 painted, mask written to paint-mask.png"}))
        << run.output;
    // The music and the effect, which keeps its volume when the music is muted.
    EXPECT_TRUE(InOrder(run.output, {"audio: play theme loop=true volume=1", "audio: one-shot hit volume=1",
                                     "audio: one-shot hit volume=1", "Sound: music theme (2.00 s) muted, effect hit (0.25 s)"}))
        << run.output;

    const auto mask = TestSupport::ReadPng(dir / "data/paint-mask.png");
    ASSERT_EQ(mask.width, 128u);
    ASSERT_EQ(mask.height, 128u);
    // The board's world point (x, y) in the picture: 12.8 texels a unit, the top row at y = 5.
    auto at = [&](float x, float y) {
        const size_t col = size_t((x + 5) / 10 * 128), row = 127 - size_t((y + 5) / 10 * 128);
        const uint8_t* t = &mask.texels[(row * mask.width + col) * 4];
        return std::vector<int>{t[0], t[1], t[2], t[3]};
    };
    const std::vector<int> painted{255, 128, 0, 255}, clear{0, 0, 0, 0};
    // Stroke 1 along y = -2.5 from x = -3.75 to 3.75; stroke 2 along x = 0 from y = 1.25 to 4.375.
    for (auto [x, y] : {std::pair{-3.5f, -2.5f}, {0.f, -2.5f}, {3.6f, -2.5f}, {0.f, 1.5f}, {0.f, 4.2f}})
        EXPECT_EQ(at(x, y), painted) << x << ", " << y;
    for (auto [x, y] : {std::pair{-4.5f, 4.5f}, {3.f, 3.f}, {0.f, -1.f}, {-4.6f, -2.5f}, {0.f, -4.f}})
        EXPECT_EQ(at(x, y), clear) << x << ", " << y;
}

// The sample's lists: a --sim drag scrolls the long one; then it is scrolled to item 57 and the short
// one rebuilt after deleting its last 5 items; the UI dump tells which item each cell shows.
TEST_F(BootEndToEnd, TheSampleListsScrollByADragToACellAndAfterADeletion) {
    auto config = nlohmann::json::parse(ReadFile(dir / "package/res/internal/configurl.txt"));
    config.erase("quitWhenLoggedIn");
    config["list"] = {{"quit", true}};
    WriteFile(dir / "package/res/internal/configurl.txt", config.dump());
    const fs::path file = dir / "ui.json";
    auto run = Start({"--sim", (kSampleSource / "list.sim.json").string(), "--dump-ui", file.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(InOrder(run.output, {"List: opened, items 25 to 29 in view", "input: up", "List: after the drag, items ",
                                     "List: ScrollToCell(57, 0): items 57 to 62 in view",
                                     "List: after deleting 5 of 30: items 20 to 24 in view"}))
        << run.output;
    EXPECT_EQ(run.output.find("List: after the drag, items 0 to"), std::string::npos) << "the drag scrolled it";
    EXPECT_EQ(run.output.find("[exception]"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;

    auto dump = nlohmann::json::parse(ReadFile(file));
    auto cells = [&](const std::string& name) {
        std::vector<int> items;
        auto list = DumpComponent(DumpObject(dump, "init/ScreenCanvas2D/" + name), "HostFramework.RecyclingDataListView");
        for (auto& cell : list["cells"]) {
            items.push_back(cell["item"]);
            EXPECT_EQ(cell["alpha"], 1.0) << name << " item " << cell["item"];
        }
        return items;
    };
    EXPECT_EQ(cells("LongList"), (std::vector<int>{57, 58, 59, 60, 61, 62}));
    EXPECT_EQ(cells("ShortList"), (std::vector<int>{20, 21, 22, 23, 24}));
}
