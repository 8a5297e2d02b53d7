#pragma once
// A resumable HTTP GET into "<path>.temp" on the calling thread, an MD5 check, and a move to the
// target path; progress and the result go to the main thread. Blocks: run it on a worker thread.
#include <cstdint>
#include <functional>
#include <map>
#include <stop_token>
#include <string>

#include "lua/Ref.h"
#include "network/AbstractThreadEvent.h"

namespace HostFramework {

class DownloadThreadEvent : public AbstractThreadEvent {
public:
    using OnComplete = std::function<void(int32_t code, const std::string& message)>;
    using ProgressChange = std::function<void(int64_t current, int64_t total)>;

    static constexpr int32_t MAX_ERROR_DOWNLOADCOUNT = 1200;

    DownloadThreadEvent(std::string url, std::string path, OnComplete onComplete, ProgressChange progressChange);
    // The script form: endFunc takes the result JSON, progressFunc a fraction.
    DownloadThreadEvent(std::string url, std::string path, Lua::Function endFunc, Lua::Function progressFunc);

    void Path(std::string path) { setPath(std::move(path)); }
    void UnZipPath(std::string path) { _unZipPath = std::move(path); }
    void Md5(std::string md5) { _md5 = std::move(md5); }
    void NeedMd5Check(bool need) { _needMd5Check = need; }
    void isZip(bool zip) { _isZip = zip; }
    void Headers(std::map<std::string, std::string> headers) { _headers = std::move(headers); }
    void UserAgent(std::string userAgent) { _userAgent = std::move(userAgent); }
    // The whole file's length. Zero or below: the server's length decides.
    void Size(int64_t size) { _size = size; }
    void ConnectTimeout(int32_t ms) { _connectTimeout = ms; }
    void ReadWriteTimeout(int32_t ms) { _readWriteTimeout = ms; }

    // False when it gave up before any file work (no address, no folder, a second run at once),
    // true otherwise whatever the result code; the result is delivered either way. Stopping the
    // token ends the transfer at once as a web failure; the temp file stays for a resume.
    bool DoDownload(std::stop_token stop = {});
    bool checkMd5() const;

    const std::string& realMd5() const { return _realMd5; }
    bool _needMonitorProgress = false;

private:
    struct Result {
        int32_t code = -1;
        std::string response;
        std::string message;
    };
    // A failure of the transfer itself, as opposed to one of the files.
    struct WebFailure {
        int32_t code;
        std::string message;
        std::string statusName;
    };

    void setPath(std::string path);
    // Sends the request and streams the body into the temp file. False when the answer ended the
    // download before verification (an unexpected status): `result` then says why.
    bool Fetch(Result& result, const std::stop_token& stop);
    void Verify(Result& result);
    void Deliver(const Result& result) const;

    std::string _url;
    std::string _path;
    std::string _saveDir;
    std::string _fileName;
    std::string _tempFileName;
    int64_t _size = 0;
    std::string _md5;
    std::string _realMd5;
    bool _needMd5Check = false;
    std::string _userAgent = "Mozilla/5.0";
    std::map<std::string, std::string> _headers;
    int32_t _connectTimeout = 20000;
    int32_t _readWriteTimeout = 20000;
    int64_t _currentLength = 0;
    OnComplete _onComplete;
    ProgressChange _progressChange;
    Lua::Function _endFuncForLua;
    Lua::Function _progressFuncForLua;
    bool _isZip = false;
    std::string _unZipPath;
};

}  // namespace HostFramework
