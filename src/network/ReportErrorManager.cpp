#include "app/ManagerName.h"
#include "network/ReportErrorManager.h"

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/AppConst.h"
#include "app/AppFacade.h"
#include "app/EncryptUtil.h"
#include "app/HostLuaShared.h"
#include "app/Util.h"
#include "engine/core/App.h"
#include "lua/Lua.h"
#include "network/Command.h"
#include "network/CommandManager.h"
#include "platform/PlatformUtils.h"

namespace HostFramework {

using Engine::Log;

namespace {

// Each entry reads its setting when called, not when the table is built, so a user id or report
// gap changed later reaches the next report.
ReportErrorManager::Sources DefaultSources() {
    ReportErrorManager::Sources s;
    s.packageName = [] { return AppConst::PackageName; };
    s.appVersion = [] { return HostLuaShared::GetAppVersion(); };
    s.serverId = [] { return HostLuaShared::ServerId; };
    s.userId = [] { return HostLuaShared::UserId; };
    s.reportGap = [] { return HostLuaShared::ReportGap; };
    s.versionCode = [] { return PlatformUtils::GetVersionCode(); };
    s.nowSeconds = [] {
        using namespace std::chrono;
        return static_cast<int64_t>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
    };
    s.hotfixPath = [] { return Util::LUA_HOTFIX_PATH(); };
    s.configFileName = [] { return AppConst::ReportErrorUrlConfig; };
    s.encryptKey = [] { return AppConst::EncryptKey; };
    s.decryptFile = [](const std::string& path, const std::string& key) { return EncryptUtil::DecryptFile(path, key); };
    return s;
}

}  // namespace

// The table is built on first use and returned by reference, so replacing an entry affects later
// calls everywhere.
ReportErrorManager::Sources& ReportErrorManager::sources() {
    static Sources s = DefaultSources();
    return s;
}

void ReportErrorManager::ResetSources() { sources() = DefaultSources(); }

// The URL is read before the listener is added, so the first entry heard already has a
// destination. The listener holds a Ref and tests it on each entry instead of using a bare this.
void ReportErrorManager::Init() {
    const auto platform = Engine::GetApp().platform;
    isRealDevice = platform == Engine::Platform::Android || platform == Engine::Platform::IPhone;
    ReadConfigData();
    Engine::Ref<ReportErrorManager> self(this);
    listenerId_ = Log::AddListener([self](const std::string& text, const std::string& stack, Engine::LogLevel level) {
        if (self) self->LogCallback(text, stack, level);
    });
}

// Id 0 means no listener is registered, so a second call does nothing.
void ReportErrorManager::OnDestroy() {
    if (listenerId_) Log::RemoveListener(listenerId_);
    listenerId_ = 0;
}

// Starts from the built-in URL and replaces it only when the file exists, decrypts to non-empty
// text and holds a JSON object with both addresses as strings. A file with the domain but no IP
// therefore changes nothing.
void ReportErrorManager::ReadConfigData() {
    auto& s = sources();
    const std::string path = s.hotfixPath() + "nw_config/" + s.configFileName();
    std::shared_ptr<CommandUrl> url = AppConst::ReportErrorUrl();
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        std::optional<std::string> text = s.decryptFile(path, s.encryptKey());
        if (text && !text->empty()) {
            // With exceptions turned off, malformed text gives a discarded value, which the next
            // check rejects.
            auto j = nlohmann::json::parse(*text, nullptr, false);
            if (!j.is_discarded() && j.is_object()) {
                auto d = j.find("ReportErrorUrlDomain");
                auto i = j.find("ReportErrorUrlIP");
                if (d != j.end() && i != j.end() && d->is_string() && i->is_string())
                    url = std::make_shared<CommandUrl>(d->get<std::string>(), i->get<std::string>());
            }
        }
    }
    _reportUrl = std::move(url);
}

void ReportErrorManager::LogCallback(const std::string& condition, const std::string& stackTrace,
                                     Engine::LogLevel type) {
    if (type == Engine::LogLevel::Error || type == Engine::LogLevel::Exception) ReportError(condition, stackTrace);
}

// With a gap of 60 and the last report at 1000, a call at 1059 is refused and one at 1060 passes.
// The last time starts at 0, so the clock's large epoch value lets the first report through.
bool ReportErrorManager::CanReportError() {
    if (!isRealDevice) return false;
    auto* commands = AppFacade::Instance().GetManager<CommandManager>(ManagerName::Command);
    if (!commands || commands->IsDestroyed()) return false;
    return sources().nowSeconds() - lastReportTime >= static_cast<int64_t>(sources().reportGap());
}

void ReportErrorManager::ReportError(const std::string& error, const std::string& stackTrace) {
    if (!CanReportError()) {
        // Logged as Info because LogCallback ignores that level; an Error here would come straight
        // back into ReportError.
        Log::Info("Cannot report error now: " + error + " \n stackTrace = " + stackTrace);
        return;
    }
    auto& s = sources();
    auto command = std::make_shared<Command>();
    command->init([](const std::string& response) {
                      Log::Info("Report error to server succeed " + std::to_string(response.size()) + " bytes");
                  },
                  [](int32_t code, const std::string& message) {
                      Log::Info("Report error to server failed " + std::to_string(code) + " " + message);
                  },
                  _reportUrl, this);
    // Every value is escaped: any of them may hold "&" or "=".
    const auto& app = Engine::GetApp();
    command->addParam("game", Command::UrlEscape(s.packageName()));
    command->addParam("version", Command::UrlEscape(std::to_string(s.appVersion())));
    command->addParam("server", Command::UrlEscape(std::to_string(s.serverId())));
    command->addParam("userid", Command::UrlEscape(std::to_string(s.userId())));
    command->addParam("apk_version", Command::UrlEscape(s.versionCode()));
    command->addParam("device_model", Command::UrlEscape(app.deviceModel));
    command->addParam("os_version", Command::UrlEscape(app.operatingSystem));
    command->addParam("error", Command::UrlEscape(error + "\n" + stackTrace));
    command->_isPostJson = false;
    // Set before sending, so a failed send also uses up the gap, and an error logged during the
    // send is held back by a positive gap.
    lastReportTime = s.nowSeconds();
    if (auto* commands = AppFacade::Instance().GetManager<CommandManager>(ManagerName::Command)) commands->send(command);
}

// The scripts reach the reporter through the manager getters of the script helpers.
static Lua::Registration reg([] {
    Lua::Class<ReportErrorManager>("HostFramework.ReportErrorManager")
        .Base<Manager>()
        .Method("ReportError", &ReportErrorManager::ReportError);
});

}  // namespace HostFramework
