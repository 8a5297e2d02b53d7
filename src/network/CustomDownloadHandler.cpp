#include "network/CustomDownloadHandler.h"

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/web/WebRequest.h"

namespace HostFramework {

namespace {
// The folder must exist before the file is opened, that is before the base is made.
std::string WithFolder(std::string path) {
    auto slash = path.rfind('/');
    // For "/a.bin" the slash is at 0 and the folder part would be empty, so there is nothing to
    // create.
    if (slash != std::string::npos && slash > 0) {
        std::error_code ec;
        std::filesystem::create_directories(path.substr(0, slash), ec);
    }
    return path;
}
}  // namespace

CustomDownloadHandler::CustomDownloadHandler(std::string path, const std::shared_ptr<Engine::WebRequest>& request,
                                             ProgressChange progressChange)
    : FileRangeDownload(WithFolder(std::move(path)), request, RangeRule::Always),
      OnProgressChange(std::move(progressChange)) {}

CustomDownloadHandler::~CustomDownloadHandler() { Clean(); }

void CustomDownloadHandler::ReceiveContentLength(uint64_t length) {
    const std::string error = BeginContent(length);
    if (!error.empty()) Engine::Log::Error("CustomDownloadHandler cannot restart " + Path + ": " + error);
    auto request = Request();
    // The event passes the request on, so it is skipped when there is none.
    if (StartDownloadEvent && request) StartDownloadEvent(request);
}

bool CustomDownloadHandler::ReceiveData(const uint8_t* data, size_t length) {
    if (Refuses(data, length) || !IsOpen()) return false;
    if (!Append(data, length).empty()) return false;
    if (OnProgressChange) OnProgressChange(CurFileSize, TotalFileSize);
    return true;
}

void CustomDownloadHandler::Clean() {
    if (Release()) Engine::Log::Info("CustomDownloadHandler clean FileStream");
}

}  // namespace HostFramework
