#pragma once
// Streams an archive response straight into its save file, appending to what an earlier attempt
// left and asking the server only for the rest ("Range: bytes=N-", sent only when resuming). The
// file never grows past the size the version reply declared: a server sending more is cut off there.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/web/FileRangeDownload.h"

namespace HostFramework {

class DownloadHandlerFileRange : public Engine::FileRangeDownload {
public:
    using Progress = std::function<void(float progress, float speed)>;

    // Opens (creating) the save file for appending; a save file that cannot be opened throws.
    // `declaredSize` (at least 1) is the whole archive's size.
    DownloadHandlerFileRange(std::string path, const std::shared_ptr<Engine::WebRequest>& request, int64_t declaredSize,
                             Progress onProgress);
    ~DownloadHandlerFileRange() override;

    // A block that cannot be written is reported as "WRITE_FILE_ERROR" and the download goes on:
    // the MD5 test decides. The bytes past the declared size are dropped and end the transfer.
    bool ReceiveData(const uint8_t* data, size_t count) override;
    void ReceiveContentLength(uint64_t length) override;
    void CompleteContent() override { Clean(); }
    // The share of the declared size in the file, never above 1.
    float GetProgress() const override;

    void Dispose() { Clean(); }
    float DownloadProgress() const { return GetProgress(); }

    std::function<void()> StartDownloadEvent;

    // Whether the server sent more than the declared size.
    bool Overran() const { return overran_; }

private:
    void Clean();

    Progress onProgress;
    int64_t declaredSize_;
    bool overran_ = false;
};

}  // namespace HostFramework
