#pragma once
// HTTP work of the shell as routines on this component, all on the main thread: one POST with a
// result code, resumable file downloads with an MD5 check, a watchdog for stalled downloads, and the
// two JSON entry points the scripts reach.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/Base.h"
#include "engine/core/Routine.h"

namespace Engine {
class WebRequest;
}

namespace HostFramework {

class DownloadCommand;

class NetworkManager : public Manager {
    ENGINE_TYPE_NAME("HostFramework.NetworkManager")
public:
    using PostCallback = std::function<void(int32_t code, const std::string& response, const std::string& errorMessage)>;
    using Headers = std::map<std::string, std::string>;
    using CompleteCallback = std::function<void(int32_t code, const std::string& message)>;
    using StartCallback = std::function<void(const std::shared_ptr<Engine::WebRequest>&)>;
    using ProgressCallback = std::function<void(int64_t bytes, int64_t total)>;
    // Script side: the result JSON, the running request, the percentage as text.
    using TextFunction = std::function<void(const std::string&)>;

    static constexpr int32_t MAX_ERROR_DOWNLOADCOUNT = 1200;
    static constexpr int kDefaultTimeoutSeconds = 30;

    Engine::Routine<> PostWebRequest(std::string url, std::string jsonStr, std::string contentType,
                                     PostCallback onCallBack, std::optional<Headers> headers, int timeout);
    void AddHttpClientEvent(std::string url, std::string jsonStr, std::string contentType, PostCallback onCallBack,
                            std::optional<Headers> headers, int timeout);
    // Refuses a request without "url" or "post" with an ArgumentError; nothing starts then.
    void AddHttpClientForLua(const std::string& eventJson, TextFunction endFunc);

    Engine::Routine<> StartDownload(std::string url, std::string path, std::string md5, int64_t totalSize,
                                    CompleteCallback onComplete, StartCallback onStart,
                                    ProgressCallback onProgressChanged);
    // Refuses a request without "url", "path", "needMd5Check", "totalSize" (or "md5" when needed).
    void AddDownloadEventForLua(const std::string& eventJson, TextFunction endFunc,
                                std::function<void(const std::shared_ptr<Engine::WebRequest>&)> startFunc,
                                TextFunction progressChangeFunc);
    void AddDownloadEvent(const std::shared_ptr<DownloadCommand>& downloadCommand, CompleteCallback onComplete);
    Engine::Routine<> StartDownloadRequest(std::shared_ptr<Engine::WebRequest> request, std::string path,
                                           std::string md5, int64_t totalSize, CompleteCallback onComplete,
                                           StartCallback onStart, ProgressCallback onProgressChanged);

    void AbortRequest(const std::shared_ptr<Engine::WebRequest>& request);
    void AbortAllDownload();

    static std::string formatJson(int32_t errorCode, const std::string& response, const std::string& errorMessage);

    // Frames since data last arrived, per running download.
    int64_t IdleFrames(const Engine::WebRequest* request) const;
    size_t WatchedDownloads() const { return downloadIdleFrames.size(); }

    void Update() override;
    void OnDestroy() override;

private:
    struct Watched {
        std::weak_ptr<Engine::WebRequest> request;
        int64_t frames = 0;
        uint64_t watch = 0;  // which download put it there
    };
    std::unordered_map<const Engine::WebRequest*, Watched> downloadIdleFrames;
    uint64_t watchCount_ = 0;
    std::vector<std::shared_ptr<Engine::WebRequest>> watchdogScratch_;  // reused every frame
};

}  // namespace HostFramework
