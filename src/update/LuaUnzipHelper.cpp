#include "app/ManagerName.h"
#include "update/LuaUnzipHelper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "engine/Guard.h"
#include "engine/App.h"
#include "engine/Log.h"
#include "engine/Md5.h"
#include "engine/SafeFile.h"
#include "app/AppFacade.h"
#include "app/Loom.h"
#include "app/ThreadJob.h"
#include "app/ThreadManager.h"
#include "lua/Lua.h"
#include "app/ArchiveGuard.h"
#include "update/UpdateSettings.h"

namespace HostFramework {

namespace fs = std::filesystem;

namespace {

constexpr size_t kCopyBuffer = 10240;

// A libzip source reading a seekable std::istream; the stream stays the caller's.
struct StreamSource {
    std::istream* in;
    zip_error_t error;
    zip_int64_t length = -1;
    zip_int64_t offset = 0;
    zip_int64_t streamAt = -1;  // where the stream stands, to skip needless seeks

    static zip_int64_t Callback(void* user, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        auto* self = static_cast<StreamSource*>(user);
        std::istream& in = *self->in;
        switch (cmd) {
            case ZIP_SOURCE_OPEN:
                if (!self->Measure()) return -1;
                self->offset = 0;
                return 0;
            case ZIP_SOURCE_READ: {
                if (self->offset >= self->length) return 0;
                if (!in.good() || self->streamAt != self->offset) {
                    in.clear();
                    in.seekg(self->offset);
                }
                in.read(static_cast<char*>(data), static_cast<std::streamsize>(len));
                zip_int64_t got = in.gcount();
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
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_SEEK: {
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
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                      ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                                      ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
            default:
                zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }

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

struct ArchiveCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct EntryCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
struct SourceFreer {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};

std::string ZipErrorText(zip_error_t* e) { return zip_error_strerror(e); }

void ThrowIfStopped(const std::stop_token& stop) {
    if (stop.stop_requested()) throw std::runtime_error("Unzip canceled");
}

// The unpacker's temporary files live in a folder beside the release folder, where no entry can
// name them; a stopped earlier run may have left some there.
fs::path TempFolderOf(const fs::path& root) {
    fs::path folder = root;
    if (!folder.has_filename()) folder = folder.parent_path();
    folder += ".~unzip";
    return folder;
}

class Extractor {
public:
    Extractor(const std::string& releasePath, const LuaUnzipHelper::ProgressCallBack& progress, std::stop_token stop)
        : root_(releasePath), temp_(TempFolderOf(root_)), progress_(progress), stop_(std::move(stop)), buffer_(kCopyBuffer) {}

    // Takes the source over: the archive owns it once open, this call until then.
    void Run(zip_source_t* raw) {
        std::unique_ptr<zip_source_t, SourceFreer> source(raw);
        std::error_code ec;
        fs::create_directories(root_, ec);
        if (ec) throw std::runtime_error("cannot create " + root_.string() + ": " + ec.message());

        zip_error_t error;
        zip_error_init(&error);
        std::unique_ptr<zip_t, ArchiveCloser> za(zip_open_from_source(source.get(), ZIP_RDONLY, &error));
        if (!za) {
            std::string text = ZipErrorText(&error);
            zip_error_fini(&error);
            throw std::runtime_error("Unzip cannot open archive: " + text);
        }
        source.release();
        zip_error_fini(&error);
        zip_int64_t count = zip_get_num_entries(za.get(), 0);
        if (count <= 0) return;

        const std::vector<Entry> entries = Plan(za.get(), static_cast<zip_uint64_t>(count));
        fs::remove_all(temp_, ec);
        fs::create_directories(temp_, ec);
        if (ec) throw std::runtime_error("cannot create " + temp_.string() + ": " + ec.message());
        struct RemoveTemp {
            const fs::path& folder;
            ~RemoveTemp() {
                std::error_code ignored;
                fs::remove_all(folder, ignored);
            }
        } removeTemp{temp_};
        for (size_t i = 0; i < entries.size(); ++i) {
            ThrowIfStopped(stop_);
            if (!entries[i].parts.empty()) WriteEntry(za.get(), i, entries[i]);
            float share = static_cast<float>(i + 1) / static_cast<float>(entries.size());
            if (progress_) progress_(share);
            UpdateServices::Dispatch("UNZIP_PROGRESS", share);
        }
        Flush();
    }

private:
    struct Entry {
        std::string name;
        std::vector<std::string> parts;  // empty for a folder entry
        zip_uint64_t size = 0;           // as declared
    };

    // Every entry's name, kind and size is judged before the first write, so a refused archive
    // writes nothing. The declared total must fit the limit and the free space of the folder's file
    // system; the real bytes are counted again while writing, since declared sizes can lie.
    std::vector<Entry> Plan(zip_t* za, zip_uint64_t count) {
        std::vector<Entry> entries;
        entries.reserve(static_cast<size_t>(std::min<zip_uint64_t>(count, 65536)));
        zip_uint64_t total = 0;
        for (zip_uint64_t index = 0; index < count; ++index) {
            ThrowIfStopped(stop_);
            const char* raw = zip_get_name(za, index, ZIP_FL_ENC_RAW);  // names are UTF-8 bytes
            if (!raw) throw std::runtime_error(std::string("Unzip cannot read entry name: ") + zip_strerror(za));
            Entry e;
            e.name = raw;
            e.parts = ArchiveGuard::Components(e.name, ArchiveGuard::UnixMode(za, index));
            zip_stat_t st;
            if (zip_stat_index(za, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
                throw std::runtime_error("Unzip cannot read the size of entry \"" + e.name + "\": " + zip_strerror(za));
            e.size = e.parts.empty() ? 0 : st.size;
            if (e.size > static_cast<zip_uint64_t>(UpdateSettings::UnpackedMaxBytes) - total) TooLarge("declares more than");
            total += e.size;
            entries.push_back(std::move(e));
        }
        std::error_code ec;
        const fs::space_info space = fs::space(root_, ec);
        if (!ec && total > space.available)
            throw std::runtime_error("Unzip refused archive: it declares " + std::to_string(total) + " bytes, more than the " +
                                     std::to_string(space.available) + " bytes free");
        return entries;
    }

    [[noreturn]] static void TooLarge(const char* how) {
        throw std::runtime_error(std::string("Unzip refused archive: it ") + how + " the limit of " +
                                 std::to_string(UpdateSettings::UnpackedMaxBytes) + " unpacked bytes");
    }

    void WriteEntry(zip_t* za, zip_uint64_t index, const Entry& e) {
        const fs::path target = ArchiveGuard::PrepareTarget(root_, e.parts, e.name);
        std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(za, index, 0));
        if (!entry) throw std::runtime_error("Unzip cannot open entry \"" + e.name + "\": " + zip_strerror(za));
        // Entries are not synced one by one: Flush syncs the folder's file system once at the end,
        // before the patch number that says the archive was applied is written.
        Engine::SafeFile out(target, Engine::SafeFile::Sync::None, temp_);
        zip_uint64_t written = 0;
        for (;;) {
            zip_int64_t got = zip_fread(entry.get(), buffer_.data(), buffer_.size());
            if (got < 0) throw std::runtime_error("Unzip cannot read entry \"" + e.name + "\": " + zip_file_strerror(entry.get()));
            if (got == 0) break;
            ThrowIfStopped(stop_);  // a large entry is many blocks
            written += static_cast<zip_uint64_t>(got);
            if (written > e.size) ArchiveGuard::Refuse(e.name, "holds more than its declared size");
            realTotal_ += static_cast<zip_uint64_t>(got);
            if (realTotal_ > static_cast<zip_uint64_t>(UpdateSettings::UnpackedMaxBytes)) TooLarge("unpacks to more than");
            out.Write(buffer_.data(), static_cast<size_t>(got));
        }
        out.Commit();
    }

    // One sync of the folder's file system puts every unpacked file and rename on the disk.
    void Flush() {
        const int fd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) throw std::runtime_error("cannot open " + root_.string() + ": " + std::strerror(errno));
        const int rc = ::syncfs(fd);
        const int err = errno;
        ::close(fd);
        if (rc != 0) throw std::runtime_error("cannot flush " + root_.string() + ": " + std::strerror(err));
    }

    fs::path root_;
    fs::path temp_;
    const LuaUnzipHelper::ProgressCallBack& progress_;
    std::stop_token stop_;
    std::vector<char> buffer_;
    zip_uint64_t realTotal_ = 0;
};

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
        Extractor(releasePath, progressCallBack, std::move(stop)).Run(source);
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
    Extractor(releasePath, progressCallBack, std::move(stop)).Run(source);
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

void CallProgress(const Lua::Function& fn, float progress) {
    if (!fn) return;
    Engine::Guard([&] { fn.Call(progress); }, [](std::string_view what) {
        Engine::Log::Error("LuaUnzipHelper progressCallBack error: " + std::string(what));
    });
}

LuaUnzipHelper::ProgressCallBack OnMainThread(Lua::Function fn) {
    if (!fn) return nullptr;
    return [fn = std::move(fn)](float progress) { Loom::QueueOnMainThread([fn, progress] { CallProgress(fn, progress); }); };
}

template <class Start>
std::shared_ptr<ThreadJob> ScriptJob(Start start) {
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
                    LuaUnzipHelper::ProgressCallBack cb;
                    if (progressCallBack)
                        cb = [fn = std::move(progressCallBack)](float p) { CallProgress(fn, p); };
                    LuaUnzipHelper::StartUnzipJobSync(zipContent, releasePath, cb);
                })
        .Static("StartUnzipJob",
                [](std::string zipContent, const std::string& releasePath, Lua::Function progressCallBack) {
                    return ScriptJob([&] {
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
