#pragma once
// On a phone, turns every error and exception entry of the main-thread log, and every report the
// scripts ask for, into one form POST to the error-report server, at most one per report gap.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Base.h"
#include "app/CommandUrl.h"
#include "engine/core/Log.h"

namespace HostFramework {

class ReportErrorManager : public Manager {
    ENGINE_TYPE_NAME("HostFramework.ReportErrorManager")
public:
    // Where the reporter reads the shared settings, the clock and the file cipher. The defaults stand
    // until the settings, platform bridge and cipher are wired in at start-up.
    struct Sources {
        std::function<std::string()> packageName;
        std::function<int32_t()> appVersion;
        std::function<int32_t()> serverId;
        std::function<int32_t()> userId;
        std::function<int32_t()> reportGap;  // seconds
        std::function<std::string()> versionCode;
        std::function<int64_t()> nowSeconds;
        std::function<std::string()> hotfixPath;  // the hot-update root, ending in "/"
        std::function<std::string()> configFileName;
        std::function<std::string()> encryptKey;
        // Empty text for a missing file, nothing for a file that does not decrypt.
        std::function<std::optional<std::string>(const std::string& path, const std::string& key)> decryptFile;
    };
    static Sources& sources();
    static void ResetSources();

    void Awake() override { Init(); }
    void OnDestroy() override;

    void ReportError(const std::string& error, const std::string& stackTrace);
    bool CanReportError();
    void LogCallback(const std::string& condition, const std::string& stackTrace, Engine::LogLevel type);
    void ReadConfigData();

    const std::shared_ptr<CommandUrl>& reportUrl() const { return _reportUrl; }
    void setReportUrl(std::shared_ptr<CommandUrl> url) { _reportUrl = std::move(url); }

private:
    void Init();

    std::shared_ptr<CommandUrl> _reportUrl;
    int64_t lastReportTime = 0;
    bool isRealDevice = false;
    int listenerId_ = 0;
};

}  // namespace HostFramework
