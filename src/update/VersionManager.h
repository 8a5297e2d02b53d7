#pragma once
// The hot update's manager: the client-version check against the update server, the patch plan,
// and fetching, verifying and unpacking each patch archive. Every step reports on the event bus under
// "ui_on_versionupdate_message" with one MessageStruct.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/Base.h"
#include "engine/core/Routine.h"
#include "lua/HostClass.h"

namespace HostFramework {

class VersionManager : public Manager {
    ENGINE_TYPE_NAME("HostFramework.VersionManager")
public:
    enum class Message : int32_t {
        None = 0,
        CheckClientVersionFailed = 1,
        CheckVersion = 2,
        CheckVersionFailed = 3,
        Download = 4,
        DownloadSucc = 5,
        DownloadUseMobileData = 6,
        DownloadUseWifi = 7,
        DownloadFailed = 8,
        ZipError = 9,
        Unzip = 10,
        UnzipFailed = 11,
        Finish = 12,
        UpdateClient = 13,
        RequestFailed = 14,
    };
    using Param = std::variant<std::string, float, int64_t>;
    struct MessageStruct {
        MessageStruct(Message e, std::vector<Param> param) : e(e), param(std::move(param)) {}
        Message e;
        std::vector<Param> param;
    };

    static constexpr const char* EVENT_NAME = "ui_on_versionupdate_message";
    static constexpr int32_t maxDownloadRetryTime = 5;
    static constexpr const char* VERSION_FILE = "version.txt";
    static constexpr const char* VERSION_INFO_FILE = "versioninfo.txt";
    static constexpr int64_t kCarrierDataGateBytes = 157286399;  // archives above this wait on carrier data

    int32_t downloadRetryTime = 0;
    int32_t downloadRetryInterval = 2;
    static inline int32_t m_DownloadCount = 0;
    static inline bool downloading = false;
    static inline bool pauseDownload = false;
    static inline int64_t curDownLoadSize = 0;
    nlohmann::json urlConfig = nlohmann::json::object();
    static inline bool useMobileData = false;
    std::function<void()> OnPause;
    static constexpr bool isUpdateVersion = true;

    // Reads the URL configuration.
    void Start() override;

    // Client-version check: nothing (the request failed), true (a new client is required) or false.
    Engine::Routine<std::optional<bool>> NeedUpdateClient();
    Engine::Routine<bool> StartUpdateVersion();
    // The patch plan: true when nothing was needed or every planned archive was applied.
    Engine::Routine<bool> UpdateVersion();
    // Fetches, verifies and unpacks one archive into the hot-update root.
    Engine::Routine<bool> UpdatePackage(std::string packageName, int64_t size, std::string md5Value);

    static std::string GetVersionTextPath() { return std::string("data/res") + "/" + VERSION_FILE; }
    static std::string GetPatchFile(const std::string& localVersion, const std::string& newVersion) {
        return localVersion + "to" + newVersion + ".zip";
    }
    static std::string GetFullFile(const std::string& newVersion) { return "full" + newVersion + ".zip"; }
    static std::string GetDecivePath() { return "Android/"; }

    // The carrier-data gate, run before every archive attempt.
    static void CheckCanDownload();
    // Deletes the top-level files of the persistent data folder and its downloaded-data folders.
    static void ClearDownLoadData();

    static void SendMessage(Message e, std::vector<Param> param = {});

    void TrackHotfixVersionRetrieveStart();
    void TrackHotfixVersionRetrieveEnd();
    void TrackHotfixUpdateVersionStart();
    void TrackHotfixUpdateVersionMid();
    void TrackHotfixDownloadPrepareStart();
    void TrackHotfixDownloadStart();
    void TrackHotfixDownloadEnd();
    void TrackHotfixUnzipStart();
    void TrackHotfixUnzipEnd();

private:
    enum class Attempt { Succeeded, Failed, NoSaveFile };
    // UpdatePackage, and after the plan's last archive the patch number file written with `patchNumber`.
    Engine::Routine<bool> ApplyPackage(std::string packageName, int64_t size, std::string md5Value,
                                       std::optional<int32_t> patchNumber);
    // The end of an archive, on a job: closes and deletes the save file, then writes the patch number
    // when one is given. False when a number was given and not written.
    static Engine::Routine<bool> FinishPackage(std::shared_ptr<std::ifstream> stream, std::string savePath,
                                               std::optional<int32_t> patchNumber);
    // The steps of UpdatePackage: the attempts with their retries, one attempt, the digest test,
    // the extraction into the hot-update root. The last two give the failure's message, sent once the
    // save file is gone.
    Engine::Routine<bool> DownloadPackage(std::string packageName, int64_t size, std::string savePath);
    Engine::Routine<Attempt> DownloadAttempt(std::string packageName, int64_t size, std::string savePath,
                                             std::function<void(float progress, float speed)> onProgress);
    Engine::Routine<std::optional<MessageStruct>> VerifyPackage(std::shared_ptr<std::ifstream> stream,
                                                                std::string packageName, std::string md5Value);
    Engine::Routine<std::optional<MessageStruct>> UnpackPackage(std::shared_ptr<std::ifstream> stream,
                                                                std::string packageName, std::string root);

    void ReadUrlConfig();
    bool urlConfigRead_ = false;
};

}  // namespace HostFramework

LUA_HOST_CLASS(HostFramework::VersionManager::MessageStruct);
