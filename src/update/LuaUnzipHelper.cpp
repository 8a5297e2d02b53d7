#include "app/ManagerName.h"
#include "update/LuaUnzipHelper.h"

#include <zip.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "app/AppFacade.h"
#include "app/ArchiveExtractor.h"
#include "app/Loom.h"
#include "app/ThreadJob.h"
#include "app/ThreadManager.h"
#include "engine/core/App.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/util/Md5.h"
#include "lua/Lua.h"

namespace HostFramework {

namespace fs = std::filesystem;

namespace {

// A libzip source reading a seekable std::istream; the stream stays the caller's.
struct StreamSource {
    std::istream* in;
    // Callback stores a failure here and returns -1; libzip then fetches the details with
    // ZIP_SOURCE_ERROR. The creator of the struct initialises and finishes it.
    zip_error_t error;
    // -1 means not measured yet; Measure fills it once.
    zip_int64_t length = -1;
    // The position libzip believes it is at. A seek changes this number alone, and the stream
    // itself moves at the next read.
    zip_int64_t offset = 0;
    zip_int64_t streamAt = -1;  // where the stream stands, to skip needless seeks

    // libzip drives the source through this one function, and the meaning of data and len depends
    // on cmd. A return of -1 reports a failure, whose reason must be in error by then.
    static zip_int64_t Callback(void* user, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        auto* self = static_cast<StreamSource*>(user);
        std::istream& in = *self->in;
        switch (cmd) {
            case ZIP_SOURCE_OPEN:
                // The length must be known before the first read, because the read case uses it to
                // detect the end.
                if (!self->Measure()) return -1;
                self->offset = 0;
                return 0;
            case ZIP_SOURCE_READ: {
                if (self->offset >= self->length) return 0;
                // A read that hits the end leaves the stream's fail bit set, and a seek would then
                // fail, so the state is cleared first. With 100 bytes, a 64-byte read at 90
                // returns 10 and sets the bit; a later read at 20 clears it and seeks. Reads that
                // follow on from each other need no seek.
                if (!in.good() || self->streamAt != self->offset) {
                    in.clear();
                    in.seekg(self->offset);
                }
                in.read(static_cast<char*>(data), static_cast<std::streamsize>(len));
                zip_int64_t got = in.gcount();
                // A short read is a success and returns what arrived. Only a bad stream that gave
                // nothing is an error, and the stream position then counts as unknown.
                if (got <= 0 && in.bad()) {
                    zip_error_set(&self->error, ZIP_ER_READ, EIO);
                    self->streamAt = -1;
                    return -1;
                }
                self->offset += got;
                self->streamAt = self->offset;
                return got;
            }
            case ZIP_SOURCE_CLOSE:
                return 0;
            // libzip expects the size of the filled struct as the result. Only the size field is
            // marked valid.
            case ZIP_SOURCE_STAT: {
                if (!self->Measure()) return -1;
                auto* st = static_cast<zip_stat_t*>(data);
                zip_stat_init(st);
                st->size = static_cast<zip_uint64_t>(self->length);
                st->valid |= ZIP_STAT_SIZE;
                return sizeof(*st);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&self->error, data, len);
            // Nothing to release: the struct lives on the stack of StartUnzipJobSync and the
            // stream belongs to the caller.
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_SEEK: {
                // Turns an offset relative to the start, the current position or the end into an
                // absolute one and rejects a result outside 0 to length. With a length of 1000,
                // -22 from the end gives 978.
                zip_int64_t to = zip_source_seek_compute_offset(static_cast<zip_uint64_t>(self->offset),
                                                                static_cast<zip_uint64_t>(self->length), data, len,
                                                                &self->error);
                if (to < 0) return -1;
                self->offset = to;
                return 0;
            }
            case ZIP_SOURCE_TELL:
                return self->offset;
            case ZIP_SOURCE_SUPPORTS:
                // Seek and tell must be in this list, because libzip finds the archive's directory
                // near the end of the data. The -1 ends the argument list.
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                      ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                                      ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
            default:
                zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }

    // Finds the length by seeking to the end, and keeps it for later calls. This moves the stream,
    // so streamAt is reset to make the next read seek to its own offset.
    bool Measure() {
        if (length >= 0) return true;
        in->clear();
        in->seekg(0, std::ios::end);
        std::streamoff end = in->tellg();
        streamAt = -1;
        if (end < 0) {
            zip_error_set(&error, ZIP_ER_SEEK, ESPIPE);
            return false;
        }
        length = end;
        return true;
    }
};

void ThrowIfStopped(const std::stop_token& stop) {
    if (stop.stop_requested()) throw std::runtime_error("Unzip canceled");
}

// Copies the text, since libzip's string may belong to the error and vanish with zip_error_fini;
// call this first.
std::string ZipErrorText(zip_error_t* e) { return zip_error_strerror(e); }

// Unpacks through the one extractor; the share of entries done goes to the callback and the bus.
void Extract(zip_source_t* source, const std::string& releasePath, const LuaUnzipHelper::ProgressCallBack& progress,
             std::stop_token stop) {
    ArchiveExtractor::Extract(
        source, releasePath,
        [&progress](uint64_t done, uint64_t count) {
            const float share = static_cast<float>(done) / static_cast<float>(count);
            if (progress) progress(share);
            UpdateServices::Dispatch("UNZIP_PROGRESS", share);
        },
        std::move(stop));
}

}  // namespace

void LuaUnzipHelper::StartUnzipJobSync(std::istream& zipContent, const std::string& releasePath,
                                       const ProgressCallBack& progressCallBack, std::stop_token stop) {
    StreamSource state{&zipContent, {}};
    zip_error_init(&state.error);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(&StreamSource::Callback, &state, &error);
    if (!source) {
        std::string text = ZipErrorText(&error);
        zip_error_fini(&error);
        throw std::runtime_error("Unzip cannot read stream: " + text);
    }
    zip_error_fini(&error);
    try {
        Extract(source, releasePath, progressCallBack, std::move(stop));
    } catch (...) {
        zip_error_fini(&state.error);
        throw;
    }
    zip_error_fini(&state.error);
}

void LuaUnzipHelper::StartUnzipJobSync(std::string_view zipContent, const std::string& releasePath,
                                       const ProgressCallBack& progressCallBack, std::stop_token stop) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(zipContent.data(), zipContent.size(), 0, &error);
    if (!source) {
        std::string text = ZipErrorText(&error);
        zip_error_fini(&error);
        throw std::runtime_error("Unzip cannot read bytes: " + text);
    }
    zip_error_fini(&error);
    Extract(source, releasePath, progressCallBack, std::move(stop));
}

std::shared_ptr<UpdateJob> LuaUnzipHelper::StartUnzipJob(std::shared_ptr<std::istream> content,
                                                         const std::string& releasePath,
                                                         ProgressCallBack progressCallBack) {
    std::error_code ec;
    fs::create_directories(releasePath, ec);
    for (const auto& item : fs::directory_iterator(releasePath, ec))
        if (item.is_regular_file()) Engine::Log::Info(releasePath + " Delete Remain File: " + item.path().string());
    return UpdateServices::StartJob([content = std::move(content), releasePath, cb = std::move(progressCallBack)] {
        // The job body is handed no token: it takes its job's here, once, and passes it down.
        StartUnzipJobSync(*content, releasePath, cb, ThreadJob::CurrentStopToken());
    });
}

std::shared_ptr<UpdateJob> LuaUnzipHelper::StartUnzipThreadJob(std::string zipContent, const std::string& releasePath,
                                                               ProgressCallBack progressCallBack) {
    const std::string configPath = Engine::GetApp().persistentDataPath + "/data/lua/app/config/cfg";
    return UpdateServices::StartJob(
        [bytes = std::move(zipContent), releasePath, cb = std::move(progressCallBack), configPath] {
            const std::stop_token stop = ThreadJob::CurrentStopToken();
            StartUnzipJobSync(std::string_view(bytes), releasePath, cb, stop);
            CheckConfigMD5(configPath, [](float p) { UpdateServices::Dispatch("CHECK_CONFIGMD5_PROGRESS", p); }, stop);
        });
}

void LuaUnzipHelper::CheckConfigMD5(const std::string& configPath, const ProgressCallBack& onVerified,
                                    std::stop_token stop) {
    const fs::path folder(configPath);
    std::ifstream manifestFile(folder / "MD5", std::ios::binary);
    if (!manifestFile) throw std::runtime_error("cannot read " + (folder / "MD5").string());
    nlohmann::json manifest = nlohmann::json::parse(manifestFile);  // parse errors go to the caller
    if (!manifest.is_array()) throw std::runtime_error("MD5 manifest is not an array");
    const size_t count = manifest.size();
    size_t verified = 0;
    for (const auto& item : manifest) {
        ThrowIfStopped(stop);
        const std::string name = item.at("name").get<std::string>();  // both must be strings
        const std::string expected = item.at("md5").get<std::string>();
        const fs::path file = folder / name;
        std::ifstream in(file, std::ios::binary);
        if (!in || fs::is_directory(file)) throw std::runtime_error("config data lost " + file.string());
        const std::string computed = Engine::Md5::Of(in, Engine::Md5::Case::Lower);
        if (!Engine::Md5::SameDigest(computed, expected)) throw std::runtime_error("config data Md5 error " + name + computed + " " + expected);
        ++verified;
        if (onVerified) onVerified(static_cast<float>(verified) / static_cast<float>(count));
    }
}

// The scripts hand archives over as byte strings (they hold no streams) and get the job manager's
// handle back. A job's progress reaches the script function on the main thread, through the
// main-thread queue: script functions never run on a job thread.
namespace {

// An error in the script's progress function is logged instead of passed on, so it does not abort
// the unpacking.
void CallProgress(const Lua::Function& fn, float progress) {
    if (!fn) return;
    Engine::Guard([&] { fn.Call(progress); }, [](std::string_view what) {
        Engine::Log::Error("LuaUnzipHelper progressCallBack error: " + std::string(what));
    });
}

// Without a function the result is an empty callback, which the Extractor skips. Otherwise each
// call queues its own copy of the function and the value, so nothing refers to the job once it has
// ended.
LuaUnzipHelper::ProgressCallBack OnMainThread(Lua::Function fn) {
    if (!fn) return nullptr;
    return [fn = std::move(fn)](float progress) { Loom::QueueOnMainThread([fn, progress] { CallProgress(fn, progress); }); };
}

template <class Start>
std::shared_ptr<ThreadJob> ScriptJob(Start start) {
    // Tested before start() runs, so a missing manager is reported before any job is created.
    if (!AppFacade::Instance().GetManager<ThreadManager>(ManagerName::Thread))
        throw Engine::NullReference("Object reference not set to an instance of an object: no ThreadManager");
    auto job = start();
    auto handle = job ? job->threadJob() : nullptr;
    if (!handle) throw Engine::InvalidCast("the job does not run on the ThreadManager");
    return handle;
}

Lua::Registration reg([] {
    Lua::StaticClass("HostFramework.LuaUnzipHelper")
        .Static("StartUnzipJobSync",
                [](std::string_view zipContent, const std::string& releasePath, Lua::Function progressCallBack) {
                    // This binding unpacks on the thread of the calling script, so the function
                    // can be called directly, without the main-thread queue.
                    LuaUnzipHelper::ProgressCallBack cb;
                    if (progressCallBack)
                        cb = [fn = std::move(progressCallBack)](float p) { CallProgress(fn, p); };
                    LuaUnzipHelper::StartUnzipJobSync(zipContent, releasePath, cb);
                })
        .Static("StartUnzipJob",
                [](std::string zipContent, const std::string& releasePath, Lua::Function progressCallBack) {
                    // Capturing by reference works because ScriptJob calls the lambda before it
                    // returns; what the job needs later is moved into it.
                    return ScriptJob([&] {
                        // The string stream owns the archive bytes and is seekable, as the stream
                        // source requires.
                        auto stream = std::make_shared<std::istringstream>(std::move(zipContent), std::ios::binary);
                        return LuaUnzipHelper::StartUnzipJob(std::move(stream), releasePath,
                                                             OnMainThread(std::move(progressCallBack)));
                    });
                })
        .Static("StartUnzipThreadJob",
                [](std::string zipContent, const std::string& releasePath, Lua::Function progressCallBack) {
                    return ScriptJob([&] {
                        return LuaUnzipHelper::StartUnzipThreadJob(std::move(zipContent), releasePath,
                                                                   OnMainThread(std::move(progressCallBack)));
                    });
                });
});

}  // namespace

}  // namespace HostFramework
