#pragma once
// Streams a download into a file, appending after what a previous attempt left there; the request
// asks for the rest with a "Range" header.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "engine/WebDownloadHandler.h"

namespace Engine {
class WebRequest;
}

namespace HostFramework {

class CustomDownloadHandler : public Engine::DownloadHandler {
public:
    using ProgressChange = std::function<void(int64_t bytes, int64_t total)>;
    using StartEvent = std::function<void(const std::shared_ptr<Engine::WebRequest>&)>;

    static constexpr size_t kReceiveBufferSize = 1 << 20;

    CustomDownloadHandler(std::string path, const std::shared_ptr<Engine::WebRequest>& request,
                          ProgressChange progressChange);
    ~CustomDownloadHandler() override;

    bool ReceiveData(const uint8_t* data, size_t length) override;
    void ReceiveContentLength(uint64_t length) override;
    void CompleteContent() override { Clean(); }
    float GetProgress() const override { return DownloadProgress(); }

    // Flushes and closes the file, once.
    void Clean();
    void CustomDispose() { Clean(); }

    float Speed() const;  // KiB per second, two decimals cut off
    int64_t FileSize() const { return TotalFileSize; }
    float DownloadProgress() const;  // percent

    StartEvent StartDownloadEvent;
    std::string Path;
    int64_t LocalFileSize = 0;
    int64_t TotalFileSize = 0;
    int64_t CurFileSize = 0;
    float LastTime = 0;
    float LastDataSize = 0;
    float DownloadSpeed = 0;
    std::string Md5;
    ProgressChange OnProgressChange;
    bool isDisposed = false;

private:
    std::FILE* FileStream = nullptr;
    std::weak_ptr<Engine::WebRequest> Request;
};

}  // namespace HostFramework
