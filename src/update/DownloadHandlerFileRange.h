#pragma once
// Streams an archive response straight into its save file, appending to what an earlier attempt
// left and asking the server only for the rest ("Range: bytes=N-", sent only when resuming).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/FileRangeDownload.h"

namespace HostFramework {

class DownloadHandlerFileRange : public Engine::FileRangeDownload {
public:
    using Progress = std::function<void(float progress, float speed)>;

    // Opens (creating) the save file for appending; a save file that cannot be opened throws.
    DownloadHandlerFileRange(std::string path, const std::shared_ptr<Engine::WebRequest>& request, Progress onProgress);
    ~DownloadHandlerFileRange() override;

    // A block that cannot be written is reported as "WRITE_FILE_ERROR" and the download goes on:
    // the MD5 test decides.
    bool ReceiveData(const uint8_t* data, size_t count) override;
    void ReceiveContentLength(uint64_t length) override;
    void CompleteContent() override { Clean(); }
    float GetProgress() const override { return Fraction(); }

    void Dispose() { Clean(); }
    float DownloadProgress() const { return GetProgress(); }

    std::function<void()> StartDownloadEvent;

private:
    void Clean();

    Progress onProgress;
};

}  // namespace HostFramework
