#include "engine/web/FileRangeDownload.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/web/WebRequest.h"

namespace Engine {

namespace {
float GameTime() { return Runtime::Exists() ? static_cast<float>(Runtime::Current().clock().time) : 0.0f; }
}  // namespace

int64_t ContentLengthOf(std::string_view header, uint64_t given) {
    if (header.empty()) return static_cast<int64_t>(given);
    int64_t parsed = 0;
    auto [end, ec] = std::from_chars(header.data(), header.data() + header.size(), parsed);
    if (ec == std::errc() && end == header.data() + header.size() && parsed >= 0) return parsed;
    const char* why = ec == std::errc::result_out_of_range ? "value out of range" : "input string was not in a correct format";
    Log::Info("获取文件长度失败,contentLengthStr:" + std::string(header) + "," + why);
    return static_cast<int64_t>(given);
}

FileRangeDownload::FileRangeDownload(std::string path, const std::shared_ptr<WebRequest>& request, RangeRule rule)
    : Path(std::move(path)), request_(request) {
    fd_ = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        openError_ = std::strerror(errno);
    } else {
        struct stat st {};
        if (::fstat(fd_, &st) == 0) LocalFileSize = st.st_size;
    }
    CurFileSize = LocalFileSize;
    if (request && (rule == RangeRule::Always || LocalFileSize >= 1))
        request->SetRequestHeader("Range", "bytes=" + std::to_string(LocalFileSize) + "-");
}

FileRangeDownload::~FileRangeDownload() {
    if (fd_ >= 0) ::close(fd_);
}

std::string FileRangeDownload::BeginContent(uint64_t length) {
    auto request = Request();
    std::string error;
    // A server that ignores the range sends the whole file: appending it after the part we had
    // would corrupt the file, so the file starts again.
    if (request && request->responseCode() == 200 && LocalFileSize > 0 && fd_ >= 0) {
        Log::Info("Range ignored by the server, restarting " + Path);
        if (::ftruncate(fd_, 0) != 0) error = std::strerror(errno);
        LocalFileSize = 0;
        CurFileSize = 0;
    }
    const int64_t contentLength = ContentLengthOf(request ? request->GetResponseHeader("Content-Length") : std::string(), length);
    TotalFileSize = LocalFileSize + contentLength;
    LastTime = GameTime();
    LastDataSize = static_cast<float>(CurFileSize);
    return error;
}

bool FileRangeDownload::Refuses(const uint8_t* data, size_t length) const {
    if (!data || length == 0) return true;
    auto request = Request();
    return request && request->responseCode() >= 400;  // an error body never reaches the file
}

std::string FileRangeDownload::Append(const uint8_t* data, size_t length) {
    std::string error = fd_ < 0 ? "the file is not open" : std::string();
    size_t done = 0;
    while (error.empty() && done < length) {
        ssize_t n = ::write(fd_, data + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) error = std::strerror(n == 0 ? ENOSPC : errno);
        else done += static_cast<size_t>(n);
    }
    CurFileSize += static_cast<int64_t>(length);
    const float now = GameTime();
    if (now - LastTime >= 1.0f) {
        DownloadSpeed = (static_cast<float>(CurFileSize) - LastDataSize) / (now - LastTime);
        LastTime = now;
        LastDataSize = static_cast<float>(CurFileSize);
    }
    return error;
}

bool FileRangeDownload::Release() {
    if (isDisposed) return false;
    isDisposed = true;
    DownloadSpeed = 0;
    if (fd_ < 0) return false;
    ::close(fd_);
    fd_ = -1;
    return true;
}

float FileRangeDownload::Speed() const { return std::trunc(DownloadSpeed / 1024.0f * 100.0f) / 100.0f; }

float FileRangeDownload::Fraction() const {
    if (TotalFileSize == 0) return 0.0f;
    return static_cast<float>(CurFileSize) / static_cast<float>(TotalFileSize);
}

}  // namespace Engine
