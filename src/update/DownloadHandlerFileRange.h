#pragma once
// Streams an archive response straight into its save file, appending to what an earlier attempt
// left and asking the server only for the rest ("Range: bytes=N-").
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/WebDownloadHandler.h"
#include "engine/WebRequest.h"

namespace HostFramework {

class DownloadHandlerFileRange : public Engine::DownloadHandler {
public:
    using Progress = std::function<void(float progress, float speed)>;

    // Opens (creating) the save file for appending; a non-empty file makes the request a range request.
    DownloadHandlerFileRange(std::string path, const std::shared_ptr<Engine::WebRequest>& request, Progress onProgress);
    ~DownloadHandlerFileRange() override;

    bool ReceiveData(const uint8_t* data, size_t count) override;
    void ReceiveContentLength(uint64_t length) override;
    void CompleteContent() override;
    float GetProgress() const override;
    std::string_view GetData() const override { return {}; }
    std::string_view GetText() const override { return {}; }

    void Dispose() { Clean(); }

    float Speed() const;  // kilobytes per second, truncated to two decimals
    int64_t FileSize() const { return TotalFileSize; }
    float DownloadProgress() const { return GetProgress(); }

    std::function<void()> StartDownloadEvent;
    std::string Path;
    int64_t LocalFileSize = 0;
    int64_t TotalFileSize = 0;
    int64_t CurFileSize = 0;
    float LastTime = 0;
    float LastDataSize = 0;
    float DownloadSpeed = 0;

private:
    void Clean();

    int fd_ = -1;
    std::weak_ptr<Engine::WebRequest> WebRequest;  // the request owns this handler
    Progress onProgress;
    bool isDisposed = false;
};

}  // namespace HostFramework
