#include "app/ArchiveExtractor.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/AppSettings.h"
#include "app/ArchiveGuard.h"
#include "engine/util/SafeFile.h"

namespace HostFramework {

namespace fs = std::filesystem;

namespace {

constexpr size_t kCopyBuffer = 10240;

struct ArchiveCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct EntryCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
struct SourceFreer {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

[[noreturn]] void Fail(const std::string& what, int err) { throw std::runtime_error(what + ": " + std::strerror(err)); }

void ThrowIfStopped(const std::stop_token& stop) {
    if (stop.stop_requested()) throw std::runtime_error("Unzip canceled");
}

int LockWait(int fd, int how) {
    int rc;
    do rc = ::flock(fd, how);
    while (rc != 0 && errno == EINTR);
    return rc;
}

// A run's own staging folder below "<root>.~unzip". The run holds a lock on it for as long as it
// lives (the system drops the lock of a killed process), so a run that finds an unlocked one knows
// its owner is gone and clears it; runs into one folder at once keep out of each other's way. The
// folder of staging folders is locked while a run makes its own, clears stale ones or removes the
// emptied parent, so no run clears or removes what another has just made.
class StagingFolder {
public:
    explicit StagingFolder(const fs::path& root) : parent_(ParentOf(root)) {
        Fd parent = LockParent(true);
        ClearStale();
        std::string pattern = (parent_ / "run-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) Fail("cannot create a staging folder in " + parent_.string(), errno);
        path_ = pattern;
        fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            if (fd_ >= 0) ::close(fd_);
            ::rmdir(path_.c_str());
            Fail("cannot hold " + path_.string(), err);
        }
    }
    ~StagingFolder() { Remove(); }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const fs::path& path() const { return path_; }

private:
    static fs::path ParentOf(const fs::path& root) {
        fs::path folder = root;
        if (!folder.has_filename()) folder = folder.parent_path();
        folder += ".~unzip";
        return folder;
    }

    // Gives the parent open and locked, made first when `create`; an invalid Fd when it is absent
    // and not to be made. A parent removed while this run waited for its lock is made again.
    Fd LockParent(bool create) const {
        for (;;) {
            if (create && ::mkdir(parent_.c_str(), 0755) != 0 && errno != EEXIST)
                Fail("cannot create " + parent_.string(), errno);
            Fd fd(::open(parent_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (fd.get() < 0) {
                if (errno != ENOENT) Fail("cannot open " + parent_.string(), errno);
                if (!create) return Fd();
                continue;
            }
            if (LockWait(fd.get(), LOCK_EX) != 0) Fail("cannot lock " + parent_.string(), errno);
            struct stat st {};
            if (::fstat(fd.get(), &st) == 0 && st.st_nlink > 0) return fd;
            if (!create) return Fd();
        }
    }

    // Everything in the parent that no live run holds: staging folders of killed runs, and files an
    // older layout left directly in it.
    void ClearStale() const {
        std::error_code ec;
        for (const auto& item : fs::directory_iterator(parent_, ec)) {
            const fs::path& p = item.path();
            Fd fd(::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            if (fd.get() >= 0 && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;  // a live run's
            std::error_code ignored;
            fs::remove_all(p, ignored);
        }
    }

    void Remove() noexcept {
        if (path_.empty()) return;
        std::error_code ignored;
        fs::remove_all(path_, ignored);
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        path_.clear();
        try {
            Fd parent = LockParent(false);
            if (parent.get() >= 0) ::rmdir(parent_.c_str());  // fails while other runs stage there
        } catch (const std::exception&) {
        }
    }

    fs::path parent_;
    fs::path path_;
    int fd_ = -1;
};

class Extraction {
public:
    Extraction(const fs::path& root, const ArchiveExtractor::OnEntry& onEntry, std::stop_token stop)
        : root_(root), onEntry_(onEntry), stop_(std::move(stop)), buffer_(kCopyBuffer) {}

    void Run(std::unique_ptr<zip_source_t, SourceFreer> source) {
        std::error_code ec;
        fs::create_directories(root_, ec);
        if (ec) throw std::runtime_error("cannot create " + root_.string() + ": " + ec.message());

        zip_error_t error;
        zip_error_init(&error);
        std::unique_ptr<zip_t, ArchiveCloser> za(zip_open_from_source(source.get(), ZIP_RDONLY, &error));
        if (!za) {
            std::string text = zip_error_strerror(&error);
            zip_error_fini(&error);
            throw std::runtime_error("Unzip cannot open archive: " + text);
        }
        source.release();  // the archive owns it now
        zip_error_fini(&error);
        const zip_int64_t count = zip_get_num_entries(za.get(), 0);
        if (count <= 0) return;

        const std::vector<Entry> entries = Plan(za.get(), static_cast<zip_uint64_t>(count));
        JudgeInstall(entries);
        const StagingFolder staging(root_);
        for (size_t i = 0; i < entries.size(); ++i) {
            ThrowIfStopped(stop_);
            if (!entries[i].parts.empty()) WriteEntry(za.get(), i, entries[i], staging.path());
            if (onEntry_) onEntry_(i + 1, entries.size());
        }
        Flush();
    }

private:
    struct Entry {
        std::string name;
        std::vector<std::string> parts;  // empty for an entry that writes nothing
        std::string key;                 // the parts joined by '/'
        zip_uint64_t size = 0;           // as declared
    };

    // Names, kinds and declared sizes, and paths the archive gives to a file and to a folder at once.
    std::vector<Entry> Plan(zip_t* za, zip_uint64_t count) {
        std::vector<Entry> entries;
        entries.reserve(static_cast<size_t>(std::min<zip_uint64_t>(count, 65536)));
        std::unordered_set<std::string> files;
        std::unordered_map<std::string, std::string> folders;  // path -> an entry that needs it
        zip_uint64_t total = 0;
        for (zip_uint64_t index = 0; index < count; ++index) {
            ThrowIfStopped(stop_);
            const char* raw = zip_get_name(za, index, ZIP_FL_ENC_RAW);  // names are UTF-8 bytes
            if (!raw) throw std::runtime_error(std::string("Unzip cannot read entry name: ") + zip_strerror(za));
            Entry e;
            e.name = raw;
            // An entry without a name makes nothing, like a folder entry.
            if (!e.name.empty()) e.parts = ArchiveGuard::Components(e.name, ArchiveGuard::UnixMode(za, index));
            zip_stat_t st;
            if (zip_stat_index(za, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
                throw std::runtime_error("Unzip cannot read the size of entry \"" + e.name + "\": " + zip_strerror(za));
            if (!e.parts.empty()) {
                e.size = st.size;
                for (size_t k = 0; k + 1 < e.parts.size(); ++k) {
                    e.key += e.parts[k];
                    if (files.count(e.key)) ArchiveGuard::Refuse(e.name, "the archive also holds a file \"" + e.key + "\"");
                    folders.emplace(e.key, e.name);
                    e.key += '/';
                }
                e.key += e.parts.back();
                if (auto f = folders.find(e.key); f != folders.end())
                    ArchiveGuard::Refuse(e.name, "the archive also holds \"" + f->second + "\" below it");
                files.insert(e.key);
            }
            if (e.size > static_cast<zip_uint64_t>(AppSettings::UnpackedMaxBytes) - total) TooLarge("declares more than");
            total += e.size;
            entries.push_back(std::move(e));
        }
        return entries;
    }

    // Against the installed tree: a file where a folder is needed, a folder or a link where a file
    // goes; and the most the install holds at once against the free space. Each file is staged
    // whole before it replaces the old one, whose blocks are then free again: the need is the
    // highest of (what earlier entries added, net) + (the file being staged).
    void JudgeInstall(const std::vector<Entry>& entries) {
        const uint64_t block = BlockSize();
        std::unordered_set<std::string> folderChecked;
        std::unordered_map<std::string, uint64_t> installed;  // key -> bytes an earlier entry put there
        int64_t net = 0;
        uint64_t peak = 0;
        for (const Entry& e : entries) {
            if (e.parts.empty()) continue;
            fs::path walk = root_;
            std::string key;
            for (size_t k = 0; k + 1 < e.parts.size(); ++k) {
                walk /= e.parts[k];
                key += e.parts[k];
                if (folderChecked.insert(key).second) {
                    struct stat st {};
                    if (Lstat(walk, st)) {
                        if (S_ISLNK(st.st_mode)) ArchiveGuard::Refuse(e.name, "path passes through a symbolic link");
                        if (!S_ISDIR(st.st_mode))
                            ArchiveGuard::Refuse(e.name, "the installed file \"" + key + "\" stands where it needs a folder");
                    }
                }
                key += '/';
            }
            const uint64_t need = (e.size + block - 1) / block * block;
            uint64_t freed = 0;
            if (auto it = installed.find(e.key); it != installed.end()) {
                freed = it->second;
            } else {
                struct stat st {};
                if (Lstat(walk / e.parts.back(), st)) {
                    if (S_ISDIR(st.st_mode))
                        ArchiveGuard::Refuse(e.name, "the installed folder \"" + e.key + "\" stands where it puts a file");
                    // A file with other links keeps its blocks when this name is replaced.
                    if (S_ISREG(st.st_mode) && st.st_nlink == 1) freed = static_cast<uint64_t>(st.st_blocks) * 512;
                }
            }
            if (net + static_cast<int64_t>(need) > 0) peak = std::max(peak, static_cast<uint64_t>(net + static_cast<int64_t>(need)));
            net += static_cast<int64_t>(need) - static_cast<int64_t>(freed);
            installed[e.key] = need;
        }
        std::error_code ec;
        const fs::space_info space = ArchiveExtractor::spaceReading ? ArchiveExtractor::spaceReading(root_, ec) : fs::space(root_, ec);
        if (!ec && peak > space.available)
            throw std::runtime_error("Unzip refused archive: it needs " + std::to_string(peak) + " bytes at once, more than the " +
                                     std::to_string(space.available) + " bytes free");
    }

    // Whether the path names something; errors other than its absence throw.
    static bool Lstat(const fs::path& p, struct stat& st) {
        if (::lstat(p.c_str(), &st) == 0) return true;
        if (errno == ENOENT) return false;
        Fail("cannot read " + p.string(), errno);
    }

    // The unit the file system allocates in: a file takes whole blocks.
    uint64_t BlockSize() const {
        struct statvfs vfs {};
        if (::statvfs(root_.c_str(), &vfs) == 0 && vfs.f_frsize > 0) return vfs.f_frsize;
        return 4096;
    }

    [[noreturn]] static void TooLarge(const char* how) {
        throw std::runtime_error(std::string("Unzip refused archive: it ") + how + " the limit of " +
                                 std::to_string(AppSettings::UnpackedMaxBytes) + " unpacked bytes");
    }

    void WriteEntry(zip_t* za, zip_uint64_t index, const Entry& e, const fs::path& staging) {
        const fs::path target = ArchiveGuard::PrepareTarget(root_, e.parts, e.name);
        std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(za, index, 0));
        if (!entry) throw std::runtime_error("Unzip cannot open entry \"" + e.name + "\": " + zip_strerror(za));
        // Entries are not synced one by one: Flush syncs the folder's file system once at the end,
        // before anything that says the archive was applied is written.
        Engine::SafeFile out(target, Engine::SafeFile::Sync::None, staging);
        zip_uint64_t written = 0;
        for (;;) {
            zip_int64_t got = zip_fread(entry.get(), buffer_.data(), buffer_.size());
            if (got < 0) throw std::runtime_error("Unzip cannot read entry \"" + e.name + "\": " + zip_file_strerror(entry.get()));
            if (got == 0) break;
            ThrowIfStopped(stop_);  // a large entry is many blocks
            written += static_cast<zip_uint64_t>(got);
            if (written > e.size) ArchiveGuard::Refuse(e.name, "holds more than its declared size");
            realTotal_ += static_cast<zip_uint64_t>(got);
            if (realTotal_ > static_cast<zip_uint64_t>(AppSettings::UnpackedMaxBytes)) TooLarge("unpacks to more than");
            out.Write(buffer_.data(), static_cast<size_t>(got));
        }
        out.Commit();
    }

    // One sync of the folder's file system puts every unpacked file and rename on the disk.
    void Flush() {
        const int fd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) Fail("cannot open " + root_.string(), errno);
        const int rc = ::syncfs(fd);
        const int err = errno;
        ::close(fd);
        if (rc != 0) Fail("cannot flush " + root_.string(), err);
    }

    const fs::path root_;
    const ArchiveExtractor::OnEntry& onEntry_;
    std::stop_token stop_;
    std::vector<char> buffer_;
    zip_uint64_t realTotal_ = 0;
};

}  // namespace

void ArchiveExtractor::Extract(zip_source* source, const fs::path& root, const OnEntry& onEntry, std::stop_token stop) {
    std::unique_ptr<zip_source_t, SourceFreer> owned(source);
    Extraction(root, onEntry, std::move(stop)).Run(std::move(owned));
}

}  // namespace HostFramework
