/*
 * Holds the data of one download: where it comes from, where it goes and whom to tell. init sets
 * the endpoint, the file and the two closing handlers, while the setters add the optional parts.
 * It transfers, checks and unpacks nothing itself; the code that runs the download reads the
 * values and calls back.
 */
#pragma once
// A download command of the command layer's second road: a file, its MD5 and its handlers.
#include <memory>
#include <string>

#include "network/AbstractCommand.h"

namespace Engine {
// A declaration is enough, because only shared pointers to the type are named here.
class WebRequest;
}

namespace HostFramework {

class DownloadCommand : public AbstractCommand {
public:
    using ProgressHandlerFn = std::function<void(int64_t bytes, int64_t total)>;
    using StartHandlerFn = std::function<void(const std::shared_ptr<Engine::WebRequest>&)>;
    using SucceedHandler = std::function<void()>;

    // Leaves the start and progress handlers, the zip settings and the file size as they are, so
    // their setters may be called before or after it.
    void init(std::shared_ptr<CommandUrl> url, std::string md5, std::string path, SucceedHandler succeedHandler,
              FailedHandler failedHandler, const void* sender) {
        _url = std::move(url);
        _md5 = std::move(md5);
        _path = std::move(path);
        _succeedHandler = std::move(succeedHandler);
        _failedHandler = std::move(failedHandler);
        _sender = sender;
    }
    // Only records the target and the flag.
    void setZip(std::string unZipPath) {
        _unzipPath = std::move(unZipPath);
        _isZip = true;
    }
    void setFileSize(int64_t size) { _fileSize = size; }
    int64_t FileSize() const { return _fileSize; }
    const std::string& Path() const { return _path; }
    const std::string& Md5() const { return _md5; }
    const std::string& UnZipPath() const { return _unzipPath; }
    // Returns a reference into the command: it is valid while the command lives, and a later
    // setter call changes what it shows.
    const StartHandlerFn& StartHandler() const { return _startHandler; }
    const ProgressHandlerFn& ProgressHandler() const { return _progressHandler; }
    void setStartHandler(StartHandlerFn h) { _startHandler = std::move(h); }
    void setProgressHandler(ProgressHandlerFn h) { _progressHandler = std::move(h); }
    bool NeedMonitorProgress() const { return _needMonitorProgress; }
    void setNeedMonitorProgress(bool v) { _needMonitorProgress = v; }
    void onSucceed() {
        if (_succeedHandler) _succeedHandler();
    }

private:
    friend class CommandManager;
    ProgressHandlerFn _progressHandler;
    StartHandlerFn _startHandler;
    SucceedHandler _succeedHandler;
    std::string _md5;
    std::string _path;
    bool _isZip = false;
    std::string _unzipPath;
    bool _needMd5Check = true;
    bool _needMonitorProgress = false;
    int64_t _fileSize = 0;
    std::shared_ptr<Engine::WebRequest> Request;
};

}  // namespace HostFramework
