#include "update/LoadingUI.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "app/AppFacade.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "update/ConfirmBox.h"
#include "update/LanguageModel.h"
#include "update/ProcUpdate.h"
#include "update/ProcUpdateClient.h"

namespace HostFramework {

namespace {

using Msg = VersionManager::Message;
using MessageStruct = VersionManager::MessageStruct;

std::string L(const char* id) { return LanguageModel::Instance().GetTextByID(id); }

// Parameters of a message by position; a missing or differently typed one reads as empty or zero.
std::string TextParam(const MessageStruct& m, size_t i) {
    if (i < m.param.size())
        if (auto* s = std::get_if<std::string>(&m.param[i])) return *s;
    return {};
}
float FloatParam(const MessageStruct& m, size_t i) {
    if (i < m.param.size())
        if (auto* f = std::get_if<float>(&m.param[i])) return *f;
    return 0.f;
}
int64_t IntParam(const MessageStruct& m, size_t i) {
    if (i < m.param.size())
        if (auto* v = std::get_if<int64_t>(&m.param[i])) return *v;
    return 0;
}

void Quit() { Engine::GetApp().Quit(); }

// The state object is looked up at the click rather than when the box is made, since the state may
// have been left by then.
void CheckAgain() {
    if (auto* state = ProcUpdateClient::Instance) state->StartDoUpdateClient();
    else Engine::Log::Error("LoadingUI: the client check cannot run again outside ProcUpdateClient");
}

void UpdateAgain() {
    if (auto* state = ProcUpdate::Instance) state->StartUpdate();
    else Engine::Log::Error("LoadingUI: the patch update cannot run again outside ProcUpdate");
}

}  // namespace

void LoadingUI::Start() { StartRoutine(RegisterWhenBusExists()); }

// The bus may not exist yet when Start runs, so this looks again each frame. The bus and the
// callback are both stored because OnDestroy needs the same pair to unregister.
Engine::Routine<> LoadingUI::RegisterWhenBusExists() {
    while (!AppFacade::eventManager()) co_await Engine::NextFrame();
    m_Bus = Engine::Ref<EventManager>(AppFacade::eventManager());
    // The callback holds a reference that it checks on each event, not a bare `this`, so an event
    // arriving after the component is gone does nothing.
    Engine::Ref<LoadingUI> self(this);
    m_Listener = EventCallback([self](const std::any& param) {
        auto* ui = self.get();
        if (!ui) return;
        // The pointer form of any_cast gives null for another payload type instead of throwing, so
        // such events are ignored.
        if (auto* msg = std::any_cast<MessageStruct>(&param)) ui->DispatchVersionUpdateMessage(*msg);
    });
    m_Bus->RegisterEvent(VersionManager::EVENT_NAME, m_Listener);
}

void LoadingUI::OnDestroy() {
    // The reference is empty when no bus was ever found, or when the bus went first; there is
    // nothing to unregister then.
    if (auto* bus = m_Bus.get()) bus->UnregisterEvent(VersionManager::EVENT_NAME, m_Listener);
    m_Bus.reset();
}

// `value` is the finished share and `size` the total in bytes: 0.5 of 209715200 gives
// "word:100M/200M". Both figures drop the fraction of a megabyte.
std::string LoadingUI::DownloadText(const std::string& word, float value, int64_t size) {
    // The word is table text and may hold braces, so it never becomes part of a format.
    double mb = std::trunc(static_cast<double>(value) * static_cast<double>(size) / 1048576.0);
    if (!(mb >= std::numeric_limits<int32_t>::min())) mb = 0;  // NaN too
    // Converting a double outside the int32_t range is undefined, so the value is limited before
    // the cast below.
    if (mb > std::numeric_limits<int32_t>::max()) mb = std::numeric_limits<int32_t>::max();
    return word + ":" + std::to_string(static_cast<int32_t>(mb)) + "M/" + std::to_string(size / 1048576) + "M";
}

// Takes a share from 0 to 1 and prints two decimals: 0.125 gives "word:12.50%", and 1.2 is held at
// "100.00%".
std::string LoadingUI::UnzipText(const std::string& word, float value) {
    double percent = static_cast<double>(value * 100.f);
    // Written as a negated comparison so that NaN, which fails every ordering test, also becomes
    // 0.
    if (!(percent >= 0)) percent = 0;
    if (percent > 100) percent = 100;
    // After the limits above the longest number is "100.00", which fits easily. to_chars writes a
    // point whatever the locale is.
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, percent, std::chars_format::fixed, 2);
    return word + ":" + std::string(buf, r.ptr) + "%";
}

// The title is the table's "warning" text for every box. An empty `onCancel` leaves only the
// confirm button.
void LoadingUI::ShowBox(const std::string& body, ConfirmBox* box, std::function<void()> onConfirm,
                        std::function<void()> onCancel) {
    // Without a box neither action runs; the log line is the only trace of the message.
    if (!box) {
        Engine::Log::Error("LoadingUI: no message box for \"" + body + "\"");
        return;
    }
    box->SetConfirmBoxInfo(L("warning"), body, std::move(onConfirm), std::move(onCancel), L("confirm"), L("cancel"));
}

void LoadingUI::DispatchVersionUpdateMessage(const MessageStruct& msg) {
    auto* slider = progress.get();
    auto* text = progressText.get();
    auto* box = confirmBox.get();
    // The headless player sees the boot screen in the log: each new status text once.
    auto setText = [text](std::string s) {
        // Progress messages often repeat the same text, and the comparison keeps them from filling
        // the log. Without a text widget nothing is logged either.
        if (!text || text->text == s) return;
        if (!s.empty()) Engine::Log::Info("LoadingUI: " + s);
        text->text = std::move(s);
    };
    switch (msg.e) {
        case Msg::CheckVersion:
            setText(L("checkClientVer"));
            break;
        case Msg::CheckVersionFailed:
            ShowBox(L("checkClientVerFail") + " " + std::to_string(IntParam(msg, 1)) + " " + TextParam(msg, 2), box,
                    CheckAgain, Quit);
            break;
        case Msg::Download: {
            const float value = FloatParam(msg, 0);
            if (slider) {
                // A slider switched off by an earlier Finish comes back with the next download
                // message. Unzip only sets the value and does not switch it on.
                if (!slider->gameObject()->activeSelf()) slider->gameObject()->SetActive(true);
                slider->setValue(value);
            }
            setText(DownloadText(L("downloading"), value, IntParam(msg, 2)));
            break;
        }
        case Msg::DownloadSucc:
            setText(L("downloadSuccess"));
            break;
        case Msg::DownloadUseMobileData:
            // Confirming only sets the flag and restarts nothing from here; declining quits.
            ShowBox(L("useMobileDataTip"), box, [] { VersionManager::useMobileData = true; }, Quit);
            break;
        case Msg::DownloadFailed:
            // No cancel action, so the user is offered the retry alone.
            ShowBox(L("downloadFail"), box, UpdateAgain, nullptr);
            break;
        case Msg::ZipError:
            // The details sit at positions 1 and 2 here, but at 0 and 1 for UnzipFailed below;
            // TextParam would turn a mixed-up position into an empty or wrong text without an
            // error.
            ShowBox(L("unzipFail") + " " + TextParam(msg, 1) + " " + TextParam(msg, 2), box, UpdateAgain, Quit);
            break;
        case Msg::Unzip: {
            const float value = FloatParam(msg, 0);
            if (slider) slider->setValue(value);
            setText(UnzipText(L("unzipRes"), value));
            break;
        }
        case Msg::UnzipFailed:
            ShowBox(L("unzipError") + " " + TextParam(msg, 0) + " " + TextParam(msg, 1), box, UpdateAgain, Quit);
            break;
        case Msg::Finish:
            if (slider) slider->gameObject()->SetActive(false);
            // An empty text clears the status line and is not logged.
            setText(std::string());
            break;
        case Msg::UpdateClient:
            // No way to a newer client is offered here; confirming only closes the box.
            ShowBox(L("updateClientTip"), box, [] {}, Quit);
            break;
        // These change nothing on the screen. They are listed instead of using a default, so a
        // compiler can warn when a new message has no case.
        case Msg::None:
        case Msg::CheckClientVersionFailed:
        case Msg::DownloadUseWifi:
        case Msg::RequestFailed:
            break;
    }
}

namespace {
// The three names are the keys under which scene data supplies the widgets. Each may be absent:
// the dispatcher tests the slider and text before use, and ShowBox tests the box.
const bool registered = [] {
    Engine::Types::Register<LoadingUI>("HostFramework.LoadingUI")
        .Field("progress", &LoadingUI::progress)
        .Field("progressText", &LoadingUI::progressText)
        .Field("confirmBox", &LoadingUI::confirmBox);
    return true;
}();
}  // namespace

}  // namespace HostFramework
