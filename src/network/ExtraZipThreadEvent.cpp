#include "network/ExtraZipThreadEvent.h"

#include <zip.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/ArchiveGuard.h"
#include "engine/Log.h"
#include "engine/SafeFile.h"
#include "network/CommandConst.h"
#include "network/ThreadEventType.h"

namespace HostFramework {

namespace fs = std::filesystem;

namespace {

constexpr size_t kCopyBuffer = 10240;

void ThrowIfStopped(const std::stop_token& stop) {
    if (stop.stop_requested()) throw std::runtime_error("unzip canceled");
}

struct ArchiveCloser {
    void operator()(zip_t* za) const { zip_discard(za); }
};
struct EntryCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

}  // namespace

ExtraZipThreadEvent::ExtraZipThreadEvent(std::string zipFile, std::string path, OnComplete onComplete,
                                         OnProgress onProgress)
    : AbstractThreadEvent(ThreadEventType::EXTRAZIP),
      _zipFile(std::move(zipFile)),
      _path(std::move(path)),
      _onComplete(std::move(onComplete)),
      _onProgress(std::move(onProgress)) {}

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
    int error = 0;
    std::unique_ptr<zip_t, ArchiveCloser> za(zip_open(_zipFile.c_str(), ZIP_RDONLY, &error));
    if (!za) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        std::string text = zip_error_strerror(&e);
        zip_error_fini(&e);
        throw std::runtime_error("cannot open archive " + _zipFile + ": " + text);
    }
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    if (count <= 0) return;
    // Progress steps read the count when they run, so a late step shows the latest count.
    auto counted = std::make_shared<std::atomic<int64_t>>(0);
    std::vector<char> buffer(kCopyBuffer);
    const fs::path root(_path);
    for (zip_int64_t i = 0; i < count; ++i) {
        ThrowIfStopped(stop);
        const auto index = static_cast<zip_uint64_t>(i);
        const char* raw = zip_get_name(za.get(), index, ZIP_FL_ENC_RAW);
        if (!raw) throw std::runtime_error(std::string("cannot read entry name: ") + zip_strerror(za.get()));
        const std::string name = raw;
        // An empty name writes nothing, like a folder entry.
        const std::vector<std::string> parts =
            name.empty() ? std::vector<std::string>{} : ArchiveGuard::Components(name, ArchiveGuard::UnixMode(za.get(), index));
        if (!parts.empty()) {
            const fs::path target = ArchiveGuard::PrepareTarget(root, parts, name);
            std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(za.get(), index, 0));
            if (!entry) throw std::runtime_error("cannot open entry \"" + name + "\": " + zip_strerror(za.get()));
            Engine::SafeFile out(target, Engine::SafeFile::Sync::None);
            for (;;) {
                const zip_int64_t got = zip_fread(entry.get(), buffer.data(), buffer.size());
                if (got < 0)
                    throw std::runtime_error("cannot read entry \"" + name + "\": " + zip_file_strerror(entry.get()));
                if (got == 0) break;
                ThrowIfStopped(stop);  // a large entry is many blocks
                out.Write(buffer.data(), static_cast<size_t>(got));
            }
            out.Commit();
        }
        ++*counted;
        if (_onProgress)
            AbstractThreadEvent::Deliver([cb = _onProgress, counted, count] {
                cb(static_cast<float>(counted->load()) / static_cast<float>(count));
            });
    }
}

}  // namespace HostFramework
