#include "update/DownloadHandlerFileRange.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "update/UpdateServices.h"
#include "update/VersionReply.h"

namespace HostFramework {

namespace {
float FrameTime() { return Engine::Runtime::Exists() ? static_cast<float>(Engine::Runtime::Current().clock().time) : 0.0f; }
}  // namespace

DownloadHandlerFileRange::DownloadHandlerFileRange(std::string path, const std::shared_ptr<Engine::WebRequest>& request,
                                                   Progress progress)
    : Path(std::move(path)), WebRequest(request), onProgress(std::move(progress)) {
    fd_ = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) throw std::runtime_error("cannot open save file " + Path + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd_, &st) == 0) LocalFileSize = st.st_size;
    CurFileSize = LocalFileSize;
    if (LocalFileSize >= 1 && request) request->SetRequestHeader("Range", "bytes=" + std::to_string(LocalFileSize) + "-");
}

DownloadHandlerFileRange::~DownloadHandlerFileRange() { Clean(); }

void DownloadHandlerFileRange::ReceiveContentLength(uint64_t length) {
    auto request = WebRequest.lock();
    int64_t contentLength = static_cast<int64_t>(length);
    if (request) {
        const std::string header = request->GetResponseHeader("Content-Length");
        if (!header.empty()) {
            if (auto parsed = VersionReply::ParseInt64(header)) contentLength = *parsed;
            else Engine::Log::Info("获取文件长度失败,contentLengthStr:" + header + ",not a decimal integer");
        }
        // A server that ignores the range sends the whole archive: appending it would corrupt the
        // file, so the save file starts again.
        if (LocalFileSize > 0 && request->responseCode() == 200 && fd_ >= 0) {
            Engine::Log::Info("Range ignored by the server, restarting " + Path);
            if (::ftruncate(fd_, 0) != 0)
                UpdateServices::Dispatch("WRITE_FILE_ERROR", std::string(std::strerror(errno)));
            LocalFileSize = 0;
            CurFileSize = 0;
        }
    }
    TotalFileSize = LocalFileSize + contentLength;
    LastTime = FrameTime();
    LastDataSize = static_cast<float>(CurFileSize);
    if (StartDownloadEvent) StartDownloadEvent();
}

bool DownloadHandlerFileRange::ReceiveData(const uint8_t* data, size_t count) {
    if (!data || count == 0) return false;
    auto request = WebRequest.lock();
    if (request && request->responseCode() >= 400) return false;  // an error body never reaches the file
    size_t done = 0;
    while (done < count && fd_ >= 0) {
        ssize_t n = ::write(fd_, data + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            UpdateServices::Dispatch("WRITE_FILE_ERROR", std::string(std::strerror(errno)));
            break;
        }
        done += static_cast<size_t>(n);
    }
    CurFileSize += static_cast<int64_t>(count);
    const float now = FrameTime();
    if (now - LastTime >= 1.0f) {
        DownloadSpeed = (static_cast<float>(CurFileSize) - LastDataSize) / (now - LastTime);
        LastTime = now;
        LastDataSize = static_cast<float>(CurFileSize);
    }
    if (onProgress) onProgress(GetProgress(), DownloadSpeed);
    return true;
}

float DownloadHandlerFileRange::GetProgress() const {
    if (TotalFileSize == 0) return 0.0f;
    return static_cast<float>(CurFileSize) / static_cast<float>(TotalFileSize);
}

void DownloadHandlerFileRange::CompleteContent() { Clean(); }

float DownloadHandlerFileRange::Speed() const { return std::trunc(DownloadSpeed / 1024.0f * 100.0f) / 100.0f; }

void DownloadHandlerFileRange::Clean() {
    if (isDisposed) return;
    isDisposed = true;
    DownloadSpeed = 0;
    if (fd_ >= 0) {
        Engine::Log::Info("Dispose DownloadHandlerFileRange");
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace HostFramework
