#pragma once
// The boot screen: turns each hot-update message into a status text, a progress value or a message
// box whose buttons restart a step of the boot, allow carrier data or quit.
#include <any>
#include <string>

#include "app/EventManager.h"
#include "engine/core/Component.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "update/VersionManager.h"

namespace HostFramework {

class ConfirmBox;

class LoadingUI : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.LoadingUI")
public:
    Engine::Ref<Engine::UI::Slider> progress;
    Engine::Ref<Engine::UI::Text> progressText;
    Engine::Ref<ConfirmBox> confirmBox;

    void Start() override;
    void OnDestroy() override;

    void DispatchVersionUpdateMessage(const VersionManager::MessageStruct& msg);

    // The status texts of the download and unpack messages.
    static std::string DownloadText(const std::string& word, float progress, int64_t size);
    static std::string UnzipText(const std::string& word, float progress);

private:
    Engine::Routine<> RegisterWhenBusExists();
    void ShowBox(const std::string& body, ConfirmBox* box, std::function<void()> onConfirm, std::function<void()> onCancel);

    EventCallback m_Listener;
    Engine::Ref<EventManager> m_Bus;
};

}  // namespace HostFramework
