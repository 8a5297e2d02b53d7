#include "update/DownloadHandlerFileRange.h"

#include <stdexcept>

#include "engine/Log.h"
#include "update/UpdateServices.h"

namespace HostFramework {

DownloadHandlerFileRange::DownloadHandlerFileRange(std::string path, const std::shared_ptr<Engine::WebRequest>& request,
                                                   Progress progress)
    : FileRangeDownload(std::move(path), request, RangeRule::WhenResuming), onProgress(std::move(progress)) {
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
    const std::string error = Append(data, count);
    if (!error.empty()) UpdateServices::Dispatch("WRITE_FILE_ERROR", error);
    if (onProgress) onProgress(GetProgress(), DownloadSpeed);
    return true;
}

void DownloadHandlerFileRange::Clean() {
    if (Release()) Engine::Log::Info("Dispose DownloadHandlerFileRange");
}

}  // namespace HostFramework
