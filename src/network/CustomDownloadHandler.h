#pragma once
// Streams a script download into a file, appending after what a previous attempt left there; the
// request asks for the rest with a "Range" header, also for a new file (bytes=0-).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/web/FileRangeDownload.h"

namespace HostFramework {

class CustomDownloadHandler : public Engine::FileRangeDownload {
public:
    using ProgressChange = std::function<void(int64_t bytes, int64_t total)>;
    using StartEvent = std::function<void(const std::shared_ptr<Engine::WebRequest>&)>;

    static constexpr size_t kReceiveBufferSize = 1 << 20;

    // Creates the file's folder when missing and opens the file for appending.
    CustomDownloadHandler(std::string path, const std::shared_ptr<Engine::WebRequest>& request,
                          ProgressChange progressChange);
    ~CustomDownloadHandler() override;

    // A block that cannot be written stops the download.
    bool ReceiveData(const uint8_t* data, size_t length) override;
    void ReceiveContentLength(uint64_t length) override;
    void CompleteContent() override { Clean(); }
    float GetProgress() const override { return DownloadProgress(); }

    // Closes the file, once.
    void Clean();
    void CustomDispose() { Clean(); }

    float DownloadProgress() const { return Fraction() * 100.0f; }  // percent

    StartEvent StartDownloadEvent;
    std::string Md5;
    ProgressChange OnProgressChange;
};

}  // namespace HostFramework
