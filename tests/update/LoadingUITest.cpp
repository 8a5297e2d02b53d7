// The boot screen's reaction to each update message, its texts and its message box.
#include <gtest/gtest.h>

#include "app/AppFacade.h"
#include "app/EventManager.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/ui/EventSystem.h"
#include "resources/ResourceManager.h"
#include "support/RuntimeFixture.h"
#include "support/TempDir.h"
#include "update/ConfirmBox.h"
#include "update/InternalData.h"
#include "update/LanguageModel.h"
#include "update/LoadingUI.h"
#include "update/VersionManager.h"

using namespace HostFramework;
using Msg = VersionManager::Message;
using TestSupport::ReadFile;

namespace {

// Builds the boot screen from its prefab, sends it messages over the event bus and reads the
// result back from the scene: status text, progress bar and message box. The table and the
// managers come first, then the cover, then one frame in which it registers; after that a message
// takes effect before Send returns. Clicks on the box reach further, to the quit flag of the app
// and to VersionManager::useMobileData, so tests set these back before relying on them. The
// language model is cached and is reset whenever the table changes.
class LoadingUITest : public TestSupport::RuntimeFixture {
protected:
    void SetUp() override {
        Table(ReadFile(std::string(SHELL_SOURCE_DIR) + "/tests/fixtures/boot/language.txt"));
        Engine::SceneObject::Create("GameManager");
        AppFacade::Instance().AddManager<ResourceManager>("ResourceManager");
        // Must exist before the frame stepped below, since the screen can register only once it
        // finds a bus.
        AppFacade::Instance().AddManager<EventManager>("EventManager");
        auto tree = nlohmann::json::parse(ReadFile(std::string(SHELL_SOURCE_DIR) + "/tests/fixtures/boot/LoadingLayer.prefab"));
        cover = Engine::Types::Instantiate(tree);
        cover->setName("LoadingBg");
        ui = cover->GetComponent<LoadingUI>();
        rt.Step(1.0 / 60);  // Start: the listener registers
    }
    // The model read from this test's table would otherwise be handed to the next test.
    void TearDown() override { LanguageModel::ResetInstance(); }
    // The reset makes the next lookup read the new file, so a test can change the table while the
    // screen is already up.
    void Table(const std::string& text) {
        TestSupport::WriteFile(dir / "package" / LanguageModel::kTablePath, text);
        LanguageModel::ResetInstance();
    }
    void Send(Msg e, std::vector<VersionManager::Param> p = {}) {
        AppFacade::eventManager()->DispatchEvent(VersionManager::EVENT_NAME, VersionManager::MessageStruct(e, std::move(p)));
    }
    std::string Status() const { return cover->Find("ProgressText")->GetComponent<Engine::UI::Text>()->text; }
    std::string BoxText(const char* path) const { return cover->Find(std::string("ConfirmBox/") + path)->GetComponent<Engine::UI::Text>()->text; }
    Engine::SceneObject* Slider() const { return cover->Find("Progress"); }
    Engine::SceneObject* Box() const { return cover->Find("ConfirmBox"); }
    Engine::SceneObject* Button(const char* name) const { return cover->Find(std::string("ConfirmBox/ButtonsGroup/") + name); }
    bool Click(const char* name) { return Engine::UI::EventSystem::Click(Button(name)); }

    Engine::SceneObject* cover = nullptr;
    LoadingUI* ui = nullptr;
};

}  // namespace

TEST_F(LoadingUITest, ProgressTexts) {
    struct Case {
        Msg e;
        std::vector<VersionManager::Param> p;
        const char* text;
    };
    // Sizes are shown in whole units of 1048576 bytes, rounded down: 157286400 is 150M, half of it
    // 75M, while 1048575 is one byte short and gives 0M. 5 << 40 bytes gives 5242880M and does not
    // fit in 32 bits. Shares are shown with two decimals, so 0.123456 becomes 12.35%, and values
    // outside 0 to 1 are held at the ends. The second Download value does not appear in the text.
    const Case cases[] = {
        {Msg::CheckVersion, {}, "Checking the client version..."},
        {Msg::Download, {0.5f, 1000.f, int64_t{157286400}}, "Downloading:75M/150M"},
        {Msg::Download, {0.5f, 1000.f, int64_t{1048575}}, "Downloading:0M/0M"},
        {Msg::Download, {1.f, 1000.f, int64_t{5LL << 40}}, "Downloading:5242880M/5242880M"},
        {Msg::DownloadSucc, {std::string("1to2.zip")}, "Download complete"},
        {Msg::Unzip, {0.123456f}, "Unpacking resources:12.35%"},
        {Msg::Unzip, {1.5f}, "Unpacking resources:100.00%"},
        {Msg::Unzip, {-0.2f}, "Unpacking resources:0.00%"},
        {Msg::Finish, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Send(c.e, c.p);
        EXPECT_EQ(Status(), c.text);
    }
    // CheckVersion first puts a known text on the screen, so a quiet message that cleared or
    // changed it would be noticed.
    for (Msg quiet : {Msg::None, Msg::CheckClientVersionFailed, Msg::DownloadUseWifi, Msg::RequestFailed}) {
        Send(Msg::CheckVersion);
        Send(quiet);
        EXPECT_EQ(Status(), "Checking the client version...");
        EXPECT_FALSE(Box()->activeSelf());
    }
}

TEST_F(LoadingUITest, OnlyDownloadShowsTheBarAndFinishHidesIt) {
    auto* slider = Slider()->GetComponent<Engine::UI::Slider>();
    // Unpacking moves the bar's value but does not show the bar, which is still hidden from the
    // start.
    Send(Msg::Unzip, {0.25f});
    EXPECT_FALSE(Slider()->activeSelf());
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    Send(Msg::Download, {0.75f, 1.f, int64_t{100}});
    EXPECT_TRUE(Slider()->activeSelf());
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    Send(Msg::Finish);
    EXPECT_FALSE(Slider()->activeSelf());
}

TEST_F(LoadingUITest, TableTextsWithBracesAreShownAsTheyAre) {
    // None of these texts may be used as a format pattern: "{0}" would be replaced and the lone
    // "{" could be rejected. The numbers are added after a colon instead.
    Table(R"({"downloading": {"En": "Get {0} {1}M {"}, "unzipRes": {"En": "Unpack {0:0.00}}"}, "unzipError": {"En": "bad {0}"}})");
    Send(Msg::Download, {0.5f, 1.f, int64_t{157286400}});
    EXPECT_EQ(Status(), "Get {0} {1}M {:75M/150M");
    Send(Msg::Unzip, {0.5f});
    EXPECT_EQ(Status(), "Unpack {0:0.00}}:50.00%");
    // The values in a message are held to the same rule: "{x}" has to come through unchanged.
    Send(Msg::UnzipFailed, {std::string("2to3.zip"), std::string("entry {x} refused")});
    EXPECT_EQ(BoxText("Body"), "bad {0} 2to3.zip entry {x} refused");
}

TEST_F(LoadingUITest, BoxesByMessage) {
    // The first value, the request's address, is not shown to the player; the body ends with the
    // status code and its text.
    Send(Msg::CheckVersionFailed, {std::string("http://u/resource2.php?x"), int64_t{404}, std::string("Not Found")});
    EXPECT_TRUE(Box()->activeSelf());
    EXPECT_EQ(BoxText("Title"), "Notice");
    EXPECT_EQ(BoxText("Body"), "The version check failed. Try again? 404 Not Found");
    EXPECT_EQ(BoxText("ButtonsGroup/ButtonConfirm/TextConfirm"), "Confirm");
    EXPECT_EQ(BoxText("ButtonsGroup/ButtonCancel/TextCancel"), "Cancel");
    ASSERT_TRUE(Click("ButtonCancel"));
    EXPECT_TRUE(rt.app().quitRequested);
    EXPECT_FALSE(Box()->activeSelf());
    // Set back so that the check after the mobile data box shows what Confirm did, not what this
    // Cancel did.
    rt.app().quitRequested = false;

    // The body shows the two digests but not the archive's name.
    Send(Msg::ZipError, {std::string("1to2.zip"), std::string("aa"), std::string("bb")});
    EXPECT_EQ(BoxText("Body"), "The update file is damaged. Download it again? aa bb");
    EXPECT_TRUE(Button("ButtonCancel")->activeSelf());
    // Closed by hand, so the next box is opened by its own message and not left over from this
    // one.
    Box()->SetActive(false);

    Send(Msg::DownloadFailed, {std::string("1to2.zip")});
    EXPECT_TRUE(Button("ButtonConfirm")->activeSelf());
    EXPECT_FALSE(Button("ButtonCancel")->activeSelf());
    Box()->SetActive(false);

    // The flag is static and may have been set before; starting from false shows that the click is
    // what sets it.
    VersionManager::useMobileData = false;
    Send(Msg::DownloadUseMobileData);
    EXPECT_EQ(BoxText("Body"), "No Wi-Fi. Download the update over mobile data?");
    ASSERT_TRUE(Click("ButtonConfirm"));
    EXPECT_TRUE(VersionManager::useMobileData);
    EXPECT_FALSE(Box()->activeSelf());
    EXPECT_FALSE(rt.app().quitRequested);

    // A retry with no boot state to run it is logged, not a crash.
    Engine::LogCapture log;
    Send(Msg::DownloadFailed, {std::string("1to2.zip")});
    ASSERT_TRUE(Click("ButtonConfirm"));
    EXPECT_TRUE(log.Contains("cannot run again outside ProcUpdate"));
}

TEST_F(LoadingUITest, HidingTheBoxDropsItsListenersAndAnActionMayShowItAgain) {
    auto* box = Box()->GetComponent<ConfirmBox>();
    int confirms = 0;
    // Without a cancel action the Cancel button stays hidden, even though a word for it is given
    // and set.
    box->SetConfirmBoxInfo("t", "b", [&] { ++confirms; }, nullptr, std::nullopt, std::string("Leave"));
    EXPECT_EQ(BoxText("ButtonsGroup/ButtonConfirm/TextConfirm"), "Confirm") << "no word: from the table";
    EXPECT_EQ(BoxText("ButtonsGroup/ButtonCancel/TextCancel"), "Leave");
    EXPECT_FALSE(Button("ButtonCancel")->activeSelf());
    ASSERT_TRUE(Click("ButtonConfirm"));
    EXPECT_EQ(confirms, 1);
    EXPECT_FALSE(Box()->activeSelf());
    // A listener left behind would run the old action again the next time the box is used.
    EXPECT_EQ(Button("ButtonConfirm")->GetComponent<Engine::UI::Button>()->onClick.ListenerCount(), 0u);

    // A retry that fails at once shows the box again from inside the click: it stays up, armed once.
    int retries = 0;
    // Declared as std::function and captured by reference because the action passes itself to the
    // box again.
    std::function<void()> retry = [&] {
        ++retries;
        box->SetConfirmBoxInfo("t", "again", retry, nullptr);
    };
    box->SetConfirmBoxInfo("t", "b", retry, nullptr);
    ASSERT_TRUE(Click("ButtonConfirm"));
    // This holds only if the box is hidden before the action runs. Hiding it afterwards would
    // close the box that the action has just opened.
    EXPECT_TRUE(Box()->activeSelf());
    EXPECT_EQ(BoxText("Body"), "again");
    ASSERT_TRUE(Click("ButtonConfirm"));
    // Two clicks, two retries: showing the box again must not add a second listener beside the
    // first.
    EXPECT_EQ(retries, 2);
}

TEST_F(LoadingUITest, ListensOnceTheBusExistsUntilDestroyed) {
    // The cover has to unregister as it is destroyed, or the bus would call into an object that is
    // gone.
    Engine::DestroyImmediate(cover);
    Send(Msg::CheckVersion);  // nobody listens any more; nothing breaks

    AppFacade::Instance().RemoveManager("EventManager");
    rt.Step(1.0 / 60);
    auto tree = nlohmann::json::parse(ReadFile(std::string(SHELL_SOURCE_DIR) + "/tests/fixtures/boot/LoadingLayer.prefab"));
    cover = Engine::Types::Instantiate(tree);
    // Several frames without a bus: the screen has to keep looking for one and not give up after
    // its first try.
    rt.StepFrames(3);
    auto* bus = rt.FindObject("GameManager")->AddComponent<EventManager>();
    AppFacade::Instance().AddManager("EventManager", bus);
    // Sent in the frame in which the bus appeared, before the screen had a chance to look again,
    // so the message is lost to it.
    bus->DispatchEvent(VersionManager::EVENT_NAME, VersionManager::MessageStruct(Msg::CheckVersion, {}));
    EXPECT_EQ(Status(), "") << "not yet registered in this frame";
    // One more frame is enough for the screen to find the bus and register.
    rt.Step(1.0 / 60);
    bus->DispatchEvent(VersionManager::EVENT_NAME, VersionManager::MessageStruct(Msg::CheckVersion, {}));
    EXPECT_EQ(Status(), "Checking the client version...");
}

TEST_F(LoadingUITest, InternalDataMarksTheFirstEnterOnItsFirstFrame) {
    // Starts as true so that its becoming false can be put down to the first frame.
    InternalData::downloadEx = true;
    auto* data = Engine::Types::Instantiate(nlohmann::json::parse(
        R"({"name": "Data", "components": [{"type": "HostFramework.InternalData", "fields": {"strData": {"a": "b"}}}]})"));
    auto* d = data->GetComponent<InternalData>();
    // The instance is set while the object is created, before any frame; the "FirstEnter" mark is
    // written only once a frame has run.
    EXPECT_EQ(InternalData::instance, d);
    EXPECT_FALSE(Engine::GetPrefs().HasKey("FirstEnter"));
    rt.Step(1.0 / 60);
    EXPECT_EQ(Engine::GetPrefs().GetInt("FirstEnter"), 1);
    EXPECT_FALSE(InternalData::downloadEx);
    EXPECT_EQ(d->GetStrData("a"), "b");
    // An unknown key gives an empty text, and an unknown prefab a null pointer; neither throws.
    EXPECT_EQ(d->GetStrData("missing"), "");
    EXPECT_EQ(d->GetPrefabData("missing"), nullptr);
    // Only the scheme and the part from the port onwards are checked, which leaves the host
    // between them open.
    EXPECT_EQ(d->CENTER_HOST.find("http://"), 0u);
    EXPECT_NE(d->CENTER_HOST.find(":10240/GlimmerdenCenter/gateway/json.php"), std::string::npos);
}
