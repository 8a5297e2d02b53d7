#pragma once
// The common part of the streaming handlers that download into a file and resume: the file is
// opened for appending, the request asks only for the rest ("Range: bytes=N-"), a server that
// ignores the range and answers 200 makes the file start again, the response's length comes from
// its "Content-Length" header, and the speed is sampled at most once a second of game time.
// The handlers above it decide what a failed write means and how progress is reported.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/web/WebDownloadHandler.h"

namespace Engine {

class WebRequest;

class FileRangeDownload : public DownloadHandler {
public:
    // Whether a download into an empty file still carries "Range: bytes=0-".
    enum class RangeRule { Always, WhenResuming };

    ~FileRangeDownload() override;

    // The content stays in the file only.
    std::string_view GetData() const override { return {}; }
    std::string_view GetText() const override { return {}; }

    float Speed() const;  // kilobytes per second, truncated to two decimals
    int64_t FileSize() const { return TotalFileSize; }
    // CurFileSize / TotalFileSize, 0 while the total is unknown.
    float Fraction() const;

    std::string Path;
    int64_t LocalFileSize = 0;  // length of the file when the handler was made
    int64_t TotalFileSize = 0;  // LocalFileSize plus this response's content length
    int64_t CurFileSize = 0;    // bytes in the file so far
    float LastTime = 0;         // game time of the last speed sample
    float LastDataSize = 0;     // CurFileSize at the last speed sample
    float DownloadSpeed = 0;    // bytes per second, from the last sample
    bool isDisposed = false;    // the file has been released

protected:
    FileRangeDownload(std::string path, const std::shared_ptr<WebRequest>& request, RangeRule rule);

    bool IsOpen() const { return fd_ >= 0; }
    // Why the file could not be opened, empty when it is open.
    const std::string& OpenError() const { return openError_; }
    std::shared_ptr<WebRequest> Request() const { return request_.lock(); }

    // The content-length step: restarts the file on a whole answer to a range request, takes the
    // length, and starts the speed sampling. Gives the text of a failed restart, empty otherwise.
    std::string BeginContent(uint64_t length);
    // No block, an empty block, or a block of an error response (status 400 or above).
    bool Refuses(const uint8_t* data, size_t length) const;
    // Appends the block, counts it and samples the speed. Gives the text of a failed write, empty
    // otherwise; the block counts either way.
    std::string Append(const uint8_t* data, size_t length);
    // Releases the file, once. True when an open file was closed by this call.
    bool Release();

private:
    int fd_ = -1;
    std::string openError_;
    std::weak_ptr<WebRequest> request_;  // the request owns its handler
};

// The response's length: its "Content-Length" header as a decimal 64-bit integer; `given` (the
// length the transfer reported) when the header is empty or does not parse, the latter logged.
int64_t ContentLengthOf(std::string_view header, uint64_t given);

}  // namespace Engine
