#include "network/DownloadThreadEvent.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "app/Util.h"
#include "engine/core/Log.h"
#include "engine/util/Md5.h"
#include "engine/web/HttpClient.h"
#include "lua/Lua.h"
#include "network/CommandConst.h"
#include "network/ThreadEventType.h"

namespace HostFramework {

namespace fs = std::filesystem;
using Engine::HttpClient;
using Engine::Log;

namespace {

// unique_ptr calls this only for a non-null pointer, so a failed open needs no check here.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File Open(const std::string& path, const char* mode) {
    File f(std::fopen(path.c_str(), mode));
    if (!f) throw std::runtime_error(std::string(std::strerror(errno)) + ": " + path);
    return f;
}

// The complete length from a Content-Range value ("bytes */1000", "bytes 0-9/1000"); -1 when the
// value gives none.
int64_t WholeLength(const std::string& contentRange) {
    const size_t slash = contentRange.rfind('/');
    if (slash == std::string::npos) return -1;
    const char* first = contentRange.data() + slash + 1;
    const char* last = contentRange.data() + contentRange.size();
    int64_t length = -1;
    const auto [end, ec] = std::from_chars(first, last, length);
    return ec == std::errc() && end == last && length >= 0 ? length : -1;
}

// Count and total of the running download, read by progress steps when they run.
struct Progress {
    // Atomic, because the download adds to it while a delivered step may be reading it.
    std::atomic<int64_t> count{0};
    std::atomic<int64_t> total{0};
};

}  // namespace

DownloadThreadEvent::DownloadThreadEvent(std::string url, std::string path, OnComplete onComplete,
                                         ProgressChange progressChange)
    : AbstractThreadEvent(ThreadEventType::DOWNLOAD),
      _url(std::move(url)),
      _onComplete(std::move(onComplete)),
      _progressChange(std::move(progressChange)) {
    setPath(std::move(path));
}

DownloadThreadEvent::DownloadThreadEvent(std::string url, std::string path, Lua::Function endFunc,
                                         Lua::Function progressFunc)
    : AbstractThreadEvent(ThreadEventType::DOWNLOAD),
      _url(std::move(url)),
      _endFuncForLua(std::move(endFunc)),
      _progressFuncForLua(std::move(progressFunc)) {
    setPath(std::move(path));
}

// "/data/a.bin" gives the folder "/data", the name "a.bin" and the temp file "/data/a.bin.temp".
// Without a slash the folder stays empty, and DoDownload refuses the path.
void DownloadThreadEvent::setPath(std::string path) {
    _path = std::move(path);
    const size_t slash = _path.rfind('/');
    _saveDir = slash == std::string::npos ? std::string() : _path.substr(0, slash);
    _fileName = slash == std::string::npos ? std::string() : _path.substr(slash + 1);
    _tempFileName = _path + ".temp";
}

bool DownloadThreadEvent::checkMd5() const { return Engine::Md5::SameDigest(_realMd5, _md5); }

// The step takes copies of the handlers and the result, so it does not touch the event's members
// when it runs. A script function takes precedence over the C++ handler.
void DownloadThreadEvent::Deliver(const Result& result) const {
    AbstractThreadEvent::Deliver([endFunc = _endFuncForLua, onComplete = _onComplete, result] {
        if (endFunc) endFunc.Call(formatJson(result.code, result.response, result.message));
        else if (onComplete) onComplete(result.code, result.message);
    });
}

bool DownloadThreadEvent::DoDownload(std::stop_token stop) {
    Running running(*this);
    if (!running) return false;
    Result result;
    Log::Info("download File start " + _url);
    if (_url.empty()) {
        result.message = "url error";
        Deliver(result);
        return false;
    }
    // A path without a folder has nowhere to put its temp file: a failure, not an error thrown
    // on the worker thread.
    if (_saveDir.empty()) {
        result.message = "path error " + _path;
        Deliver(result);
        return false;
    }
    std::error_code ec;
    fs::create_directories(_saveDir, ec);
    if (!fs::is_directory(_saveDir, ec)) {
        result.message = _saveDir + " directory create fail";
        Deliver(result);
        return false;
    }
    try {
        if (fs::exists(_path)) {
            if (Engine::Md5::SameDigest(Engine::Md5::OfFile(_path, Engine::Md5::Case::Lower), _md5)) {
                Deliver({CommandConst::COMMAND_SUCCEED, "succ", ""});
                return true;
            }
            Log::Info("exits file md5 check error delete redownload");
            fs::remove(_path);
        }
        if (Fetch(result, stop)) Verify(result);
    } catch (const WebFailure& failure) {
        Log::Warning("download network error " + failure.statusName);
        result = {failure.code, "", failure.message};
    } catch (const std::exception& e) {
        Log::Warning(std::string("download File Exception") + e.what());
        result = {CommandConst::DOWNLOAD_FILE_EXCEPTION, "", "download File Exception"};
    }
    Deliver(result);
    return true;
}

bool DownloadThreadEvent::Fetch(Result& result, const std::stop_token& stop) {
    File file = Open(_tempFileName, "ab");
    _currentLength = static_cast<int64_t>(fs::file_size(_tempFileName));
    // Without a size the server's length decides; with one, a temp file that holds it is done.
    if (_size > 0 && _currentLength >= _size) return true;

    bool accepted = false;
    std::string writeError;
    // One request from _currentLength (a range when that is past 0) into the temp file.
    auto send = [&] {
        HttpClient request = HttpClient::Get(_url);
        request.SetUserAgent(_userAgent);
        for (const auto& [name, value] : _headers) request.SetRequestHeader(name, value);
        const bool ranged = _currentLength > 0;
        if (ranged) request.SetRange(static_cast<uint64_t>(_currentLength));
        request.SetConnectTimeout(_connectTimeout);
        request.SetReadWriteTimeout(_readWriteTimeout);
        request.SetStopToken(stop);

        auto progress = std::make_shared<Progress>();
        progress->count = _currentLength;
        accepted = false;
        auto head = [&](const HttpClient::Response& answer) {
            Log::Info("request.GetResponse() " + answer.reason());
            if (answer.status != 200 && answer.status != 206) return false;
            // A whole answer to a range request: the file starts again.
            if (answer.status == 200 && ranged) {
                file = Open(_tempFileName, "wb");
                _currentLength = 0;
                progress->count = 0;
            }
            accepted = true;
            progress->total = answer.contentLength >= 0 ? _currentLength + answer.contentLength : 0;
            return true;
        };
        auto body = [&](const char* data, size_t length) {
            if (std::fwrite(data, 1, length, file.get()) != length) {
                writeError = std::string(std::strerror(errno)) + ": " + _tempFileName;
                return false;
            }
            const int64_t count = progress->count += static_cast<int64_t>(length);
            const int64_t total = progress->total;
            const float fraction = total > 0 ? static_cast<float>(count) / static_cast<float>(total) : 0.0f;
            AbstractThreadEvent::Deliver([fn = _progressFuncForLua, cb = _progressChange, progress, fraction] {
                if (fn) fn.Call(fraction);
                else if (cb) cb(progress->count, progress->total);
            });
            return true;
        };
        HttpClient::Response answer = request.Send(body, head);
        if (std::fflush(file.get()) != 0 && writeError.empty())
            writeError = std::string(std::strerror(errno)) + ": " + _tempFileName;
        if (!writeError.empty()) throw std::runtime_error(writeError);
        return answer;
    };

    HttpClient::Response answer = send();
    if (answer.status == 416 && _currentLength > 0 && !accepted) {
        // The range starts at or past the server's end: the temp file holds the whole file (a stop
        // between the body's end and the move) or more. Retrying the same range would fail for
        // good, so what is there is verified when the server's length says it is the whole file,
        // and otherwise the file starts again.
        if (WholeLength(answer.GetHeader("Content-Range")) == _currentLength) return true;
        file = Open(_tempFileName, "wb");
        _currentLength = 0;
        answer = send();
    }
    if (answer.status != 0 && !accepted) {
        // Any other status ends the download with that status; the temp file stays for a resume.
        result = {static_cast<int32_t>(answer.status), "", answer.reason()};
        return false;
    }
    if (answer.failed()) {
        const std::string statusName(HttpClient::FailureName(answer.failure));
        if (answer.failure == HttpClient::Failure::NameResolution)
            throw WebFailure{CommandConst::NAME_RESOLUTION_FAILURE, answer.error, statusName};
        // A body that ends before its announced length is a stream that cannot be read on.
        if (answer.failure == HttpClient::Failure::ConnectionClosed)
            throw WebFailure{CommandConst::HTTP_WEB_EXCEPTION, "download stream can't read", statusName};
        throw WebFailure{CommandConst::HTTP_WEB_EXCEPTION, answer.error, statusName};
    }
    return true;
}

void DownloadThreadEvent::Verify(Result& result) {
    // Hashes the whole file from disk, since a resumed download received only its last part in
    // this run.
    _realMd5 = Engine::Md5::OfFile(_tempFileName, Engine::Md5::Case::Lower);
    const auto length = static_cast<int64_t>(fs::file_size(_tempFileName));
    Log::Info("Download succ " + std::to_string(Util::GetTime()) + " " + std::to_string(length) + " " +
              std::to_string(_size));
    Log::Info("checkMd5 succ " + std::to_string(Util::GetTime()));
    Log::Info("file real md5: " + _realMd5);
    Log::Info("need md5: " + _md5);
    // An empty file is no download, whatever the check says.
    if (length > 0 && (checkMd5() || !_needMd5Check)) {
        Log::Info(_tempFileName);
        // The final name appears only after the checks, so an unfinished download stays under the
        // temp name.
        fs::rename(_tempFileName, _path);
        Log::Info(_path);
        Log::Info("copy succ " + std::to_string(Util::GetTime()));
        result = {CommandConst::COMMAND_SUCCEED, "succ", ""};
        return;
    }
    // Removed so that the next attempt starts at byte 0 and does not append to wrong data. After a
    // network failure the temp file is kept instead.
    fs::remove(_tempFileName);
    result = {-1, "", "download incomplete file"};
}

}  // namespace HostFramework
