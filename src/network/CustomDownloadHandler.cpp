#include "network/CustomDownloadHandler.h"

#include <unistd.h>

#include <charconv>
#include <filesystem>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/WebRequest.h"

namespace HostFramework {

namespace {
float GameTime() { return Engine::Runtime::Exists() ? static_cast<float>(Engine::Runtime::Current().clock().time) : 0.0f; }
}  // namespace

CustomDownloadHandler::CustomDownloadHandler(std::string path, const std::shared_ptr<Engine::WebRequest>& request,
                                             ProgressChange progressChange)
    : Path(std::move(path)), OnProgressChange(std::move(progressChange)), Request(request) {
    auto slash = Path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        std::error_code ec;
        std::filesystem::create_directories(Path.substr(0, slash), ec);
    }
    FileStream = std::fopen(Path.c_str(), "ab");
    if (FileStream) {
        std::fseek(FileStream, 0, SEEK_END);
        LocalFileSize = std::ftell(FileStream);
    }
    CurFileSize = LocalFileSize;
    if (request) request->SetRequestHeader("Range", "bytes=" + std::to_string(LocalFileSize) + "-");
}

CustomDownloadHandler::~CustomDownloadHandler() { Clean(); }

void CustomDownloadHandler::ReceiveContentLength(uint64_t length) {
    auto request = Request.lock();
    // A server that ignores the range sends the whole file: start the file again rather than
    // appending a second copy after the part we had.
    if (request && request->responseCode() == 200 && LocalFileSize > 0 && FileStream) {
        Engine::Log::Info("range ignored by server, restarting " + Path);
        std::fflush(FileStream);
        if (::ftruncate(fileno(FileStream), 0) == 0) {
            LocalFileSize = 0;
            CurFileSize = 0;
        }
    }
    int64_t contentLength = static_cast<int64_t>(length);
    std::string header = request ? request->GetResponseHeader("Content-Length") : std::string();
    if (!header.empty()) {
        int64_t parsed = 0;
        auto [end, ec] = std::from_chars(header.data(), header.data() + header.size(), parsed);
        if (ec == std::errc() && end == header.data() + header.size()) {
            contentLength = parsed;
        } else {
            const char* why = ec == std::errc::result_out_of_range ? "value out of range" : "input string was not in a correct format";
            Engine::Log::Info("获取文件长度失败,contentLengthStr:" + header + "," + why);
        }
    }
    TotalFileSize = contentLength + LocalFileSize;
    LastTime = GameTime();
    LastDataSize = static_cast<float>(CurFileSize);
    if (StartDownloadEvent && request) StartDownloadEvent(request);
}

bool CustomDownloadHandler::ReceiveData(const uint8_t* data, size_t length) {
    auto request = Request.lock();
    if (!data || length == 0 || (request && request->responseCode() >= 400)) return false;
    if (!FileStream || std::fwrite(data, 1, length, FileStream) != length) return false;
    CurFileSize += static_cast<int64_t>(length);
    const float now = GameTime();
    if (now - LastTime >= 1.0f) {
        DownloadSpeed = (static_cast<float>(CurFileSize) - LastDataSize) / (now - LastTime);
        LastTime = now;
        LastDataSize = static_cast<float>(CurFileSize);
    }
    if (OnProgressChange) OnProgressChange(CurFileSize, TotalFileSize);
    return true;
}

void CustomDownloadHandler::Clean() {
    if (isDisposed) return;
    isDisposed = true;
    DownloadSpeed = 0;
    if (FileStream) {
        Engine::Log::Info("CustomDownloadHandler clean FileStream");
        std::fflush(FileStream);
        std::fclose(FileStream);
        FileStream = nullptr;
    }
}

float CustomDownloadHandler::Speed() const {
    return static_cast<float>(static_cast<int64_t>(DownloadSpeed / 1024.0f * 100.0f)) / 100.0f;
}

float CustomDownloadHandler::DownloadProgress() const {
    if (TotalFileSize == 0) return 0.0f;
    return static_cast<float>(CurFileSize) / static_cast<float>(TotalFileSize) * 100.0f;
}

}  // namespace HostFramework
