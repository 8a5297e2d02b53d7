#include "network/ExtraZipThreadEvent.h"

#include <zip.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "app/ArchiveExtractor.h"
#include "engine/core/Log.h"
#include "network/CommandConst.h"
#include "network/ThreadEventType.h"

namespace HostFramework {

namespace fs = std::filesystem;

ExtraZipThreadEvent::ExtraZipThreadEvent(std::string zipFile, std::string path, OnComplete onComplete,
                                         OnProgress onProgress)
    : AbstractThreadEvent(ThreadEventType::EXTRAZIP),
      _zipFile(std::move(zipFile)),
      _path(std::move(path)),
      _onComplete(std::move(onComplete)),
      _onProgress(std::move(onProgress)) {}

// The step holds its own copies of the callback, code and message, so it does not use this object
// when it runs.
void ExtraZipThreadEvent::Deliver(int32_t code, const std::string& message) const {
    if (!_onComplete) return;
    AbstractThreadEvent::Deliver([cb = _onComplete, code, message] { cb(code, message); });
}

void ExtraZipThreadEvent::OnExtraZip(std::stop_token stop) {
    Running running(*this);
    if (!running) return;
    std::error_code ec;
    fs::create_directories(_path, ec);
    if (!fs::is_directory(_path, ec)) {
        Deliver(CommandConst::EXTRA_ERROR, "create dir fail");
        return;
    }
    try {
        Extract(stop);
    } catch (const std::exception& e) {
        Engine::Log::Warning(e.what());
        Deliver(CommandConst::EXTRA_EXCEPTION, e.what());
        return;
    }
    Deliver(CommandConst::COMMAND_SUCCEED, "");
}

void ExtraZipThreadEvent::Extract(const std::stop_token& stop) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_file_create(_zipFile.c_str(), 0, -1, &error);
    if (!source) {
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw std::runtime_error("cannot open archive " + _zipFile + ": " + text);
    }
    zip_error_fini(&error);
    // Progress steps read the count when they run, so a late step shows the latest count.
    auto counted = std::make_shared<std::atomic<uint64_t>>(0);
    ArchiveExtractor::Extract(
        source, _path,
        [this, &counted](uint64_t done, uint64_t count) {
            counted->store(done);
            if (_onProgress)
                AbstractThreadEvent::Deliver([cb = _onProgress, counted, count] {
                    cb(static_cast<float>(counted->load()) / static_cast<float>(count));
                });
        },
        stop);
}

}  // namespace HostFramework
