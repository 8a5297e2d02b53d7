#include "engine/util/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace Engine {

namespace fs = std::filesystem;

namespace {

// Creates a file of a name no other file has, from a pattern ending in "XXXXXX", with the mode a
// plain created file gets (mkostemp makes it private).
int CreateUnique(std::string& pattern) {
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return fd;
    if (::fchmod(fd, 0644) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(pattern.c_str());
        errno = err;
        return -1;
    }
    return fd;
}

}  // namespace

void SafeFile::WriteAllText(const fs::path& target, std::string_view content) {
    SafeFile file(target);
    file.Write(content.data(), content.size());
    file.Commit();
}

SafeFile::SafeFile(fs::path target, Sync sync) : target_(std::move(target)), sync_(sync) {
    std::string pattern = target_.string() + ".~tmpXXXXXX";
    fd_ = CreateUnique(pattern);
    if (fd_ < 0) throw std::runtime_error("cannot create a temporary file for " + target_.string() + ": " + std::strerror(errno));
    temp_ = pattern;
}

SafeFile::SafeFile(fs::path target, Sync sync, const fs::path& tempFolder) : target_(std::move(target)), sync_(sync) {
    std::string pattern = (tempFolder / "entry-XXXXXX").string();
    fd_ = CreateUnique(pattern);
    if (fd_ < 0) throw std::runtime_error("cannot create a temporary file in " + tempFolder.string() + ": " + std::strerror(errno));
    temp_ = pattern;
}

SafeFile::~SafeFile() {
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(temp_.c_str());
}

void SafeFile::Fail(const std::string& what, int err) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::unlink(temp_.c_str());
    throw std::runtime_error(what + ": " + std::strerror(err));
}

void SafeFile::Write(const void* data, size_t size) {
    if (fd_ < 0) throw std::logic_error("write after the end of " + temp_.string());
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd_, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A zero-byte write without an error would loop for ever: take it as a full disk.
            const int err = n == 0 ? ENOSPC : errno;
            Fail("cannot write " + temp_.string(), err);
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
}

void SafeFile::Commit() {
    if (fd_ < 0) throw std::logic_error("commit after the end of " + temp_.string());
    // The rename must not reach the disk before the data does.
    if (sync_ == Sync::BeforeRename && ::fsync(fd_) != 0) {
        const int err = errno;
        Fail("cannot write " + temp_.string(), err);
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        const int err = errno;
        Fail("cannot write " + temp_.string(), err);
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        const int err = errno;
        Fail("cannot replace " + target_.string(), err);
    }
}

}  // namespace Engine
