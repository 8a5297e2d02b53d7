// The host's message popup: its OK caption, its hidden close button, OK removing it, and what it
// does when the text-table manager or a child is missing.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "support/RuntimeFixture.h"
#include "ui/text/LocalizationManager.h"
#include "ui/text/MessageLayer.h"
#include "ui/text/UIMessage.h"

namespace {

using HostFramework::LocalizationManager;
using HostFramework::MessageLayer;

class MessageLayerTest : public TestSupport::RuntimeFixture {
protected:
    // The children default to an empty array and not to null, so the result can be extended with
    // push_back, as Popup does for the OK button.
    static nlohmann::json Node(const char* name, nlohmann::json components, nlohmann::json children = nlohmann::json::array()) {
        return {{"name", name}, {"components", components}, {"children", children}};
    }
    static nlohmann::json TextNode(const char* name, const char* text) {
        return Node(name, {{{"type", "Engine.UI.Text"}, {"fields", {{"text", text}}}}});
    }
    // Builds the tree by the names and paths that the popup looks up, with placeholder texts that
    // show whether it replaced them. Leaving out the OK caption tests a layout that lacks one
    // child.
    Engine::SceneObject* Popup(bool withOkCaption = true) {
        nlohmann::json ok = Node("OkButton", {{{"type", "Engine.UI.Button"}}});
        if (withOkCaption) ok["children"].push_back(TextNode("CommonText", "authored"));
        return Engine::Types::Instantiate(Node("Popup", {{{"type", "HostFramework.MessageLayer"}}},
                                               {Node("PopupBgSmall", nlohmann::json::array(),
                                                     {TextNode("TitleText", "t"), Node("CommonCloseBtn", {{{"type", "Engine.UI.Button"}}}),
                                                      TextNode("CommonText", "c"), ok})}));
    }
    static std::string Caption(Engine::SceneObject* popup) {
        return popup->Find("PopupBgSmall/OkButton/CommonText")->GetComponent<Engine::UI::Text>()->text;
    }
};

TEST_F(MessageLayerTest, LocalisesOkHidesCloseAndOkRemovesThePopupAtTheEndOfTheFrame) {
    const auto table = dir / "package/Resources/LangConfig/en/TextLocalizationConfig.json";
    std::filesystem::create_directories(table.parent_path());
    std::ofstream(table) << R"([{"id": "noticeOk", "content": "Fine"}])";
    // The table has to be on disk before the manager starts, and the manager has to exist before
    // the popup is built. The popup sets its caption while it is being instantiated, as the check
    // right after Popup() shows without a frame.
    LocalizationManager::Initialize(Engine::SceneObject::Create("GameManager"));
    auto* popup = Popup();
    EXPECT_EQ(Caption(popup), "Fine");
    EXPECT_FALSE(popup->Find("PopupBgSmall/CommonCloseBtn")->activeSelf());
    popup->GetComponent<MessageLayer>()->SetMessage(HostFramework::UIMessage("Title", "Body"));
    EXPECT_EQ(popup->Find("PopupBgSmall/TitleText")->GetComponent<Engine::UI::Text>()->text, "Title");
    EXPECT_EQ(popup->Find("PopupBgSmall/CommonText")->GetComponent<Engine::UI::Text>()->text, "Body");

    // The Ref turns false once the object is gone, so it can be tested after the frame. The raw
    // `popup` pointer must not be used after the step below.
    Engine::Ref<Engine::SceneObject> ref(popup);
    ASSERT_TRUE(popup->Find("PopupBgSmall/OkButton")->GetComponent<Engine::UI::Button>()->Press());
    EXPECT_TRUE(ref) << "removed at the end of the frame";
    rt.Step(0.01);
    EXPECT_FALSE(ref);
}

TEST_F(MessageLayerTest, WithoutTheManagerOrACaptionItKeepsWhatWasAuthoredAndLogs) {
    // Starts before the popup is built because the messages are written during its creation.
    Engine::LogCapture log;
    auto* popup = Popup();
    EXPECT_EQ(Caption(popup), "authored");
    EXPECT_TRUE(log.Contains("no LocalizationManager"));
    log.Clear();
    // The missing caption is logged with its full path and does not end the setup, so the close
    // button is still hidden.
    auto* bare = Popup(false);
    EXPECT_TRUE(log.Contains("no child PopupBgSmall/OkButton/CommonText"));
    EXPECT_FALSE(bare->Find("PopupBgSmall/CommonCloseBtn")->activeSelf()) << "the rest still applies";
}

}  // namespace
