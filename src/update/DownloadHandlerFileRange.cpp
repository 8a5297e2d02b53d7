#include "update/DownloadHandlerFileRange.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/web/WebRequest.h"
#include "update/UpdateServices.h"

namespace HostFramework {

DownloadHandlerFileRange::DownloadHandlerFileRange(std::string path, const std::shared_ptr<Engine::WebRequest>& request,
                                                   int64_t declaredSize, Progress progress)
    : FileRangeDownload(std::move(path), request, RangeRule::WhenResuming),
      onProgress(std::move(progress)),
      declaredSize_(declaredSize) {
    if (!IsOpen()) throw std::runtime_error("cannot open save file " + Path + ": " + OpenError());
}

DownloadHandlerFileRange::~DownloadHandlerFileRange() { Clean(); }

void DownloadHandlerFileRange::ReceiveContentLength(uint64_t length) {
    const std::string error = BeginContent(length);
    if (!error.empty()) UpdateServices::Dispatch("WRITE_FILE_ERROR", error);
    if (StartDownloadEvent) StartDownloadEvent();
}

bool DownloadHandlerFileRange::ReceiveData(const uint8_t* data, size_t count) {
    if (Refuses(data, count)) return false;
    // Only the archive itself or the rest of it reaches the file, not the body of another answer.
    if (auto request = Request(); request && request->responseCode() != 200 && request->responseCode() != 206) return false;
    // A server that sends more than it declared would fill the disk: keep what fits, end the transfer.
    const int64_t room = std::max<int64_t>(declaredSize_ - CurFileSize, 0);
    // With 1000 declared and 900 in the file, a block of 150 has room for 100: those are written,
    // overran_ is set and the result is false. A file already past the declared size has room 0,
    // not a negative count.
    const size_t take = static_cast<size_t>(std::min<int64_t>(room, static_cast<int64_t>(count)));
    if (take < count) overran_ = true;
    if (take > 0) {
        const std::string error = Append(data, take);
        if (!error.empty()) UpdateServices::Dispatch("WRITE_FILE_ERROR", error);
        if (onProgress) onProgress(GetProgress(), DownloadSpeed);
    }
    return !overran_;
}

float DownloadHandlerFileRange::GetProgress() const {
    // Guards the division; otherwise 250 of 1000 bytes gives 0.25.
    if (declaredSize_ <= 0) return 0.0f;
    return std::clamp(static_cast<float>(CurFileSize) / static_cast<float>(declaredSize_), 0.0f, 1.0f);
}

// Reached from CompleteContent, Dispose and the destructor; the line is logged only when Release
// reports true.
void DownloadHandlerFileRange::Clean() {
    if (Release()) Engine::Log::Info("Dispose DownloadHandlerFileRange");
}

}  // namespace HostFramework
