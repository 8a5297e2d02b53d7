/*
 * Replaces a file by writing a sibling whose name ends in ".~tmp", flushing it and renaming it
 * over the target. If a step fails once the sibling is open, the sibling is removed and the error
 * is thrown.
 */
#include "update/SafeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace HostFramework {

namespace fs = std::filesystem;

fs::path SafeFile::TempPathFor(const fs::path& target) {
    fs::path temp = target;
    temp += ".~tmp";
    return temp;
}

void SafeFile::WriteAllText(const fs::path& target, std::string_view content) {
    const fs::path temp = TempPathFor(target);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + temp.string() + ": " + std::strerror(errno));
    size_t done = 0;
    while (done < content.size()) {
        // write may take fewer bytes than asked: of 10 bytes it may store 4, and the next round
        // sends the remaining 6 from offset 4.
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // errno is saved first, because close and unlink may overwrite it.
            int err = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            throw std::runtime_error("cannot write " + temp.string() + ": " + std::strerror(err));
        }
        done += static_cast<size_t>(n);
    }
    // The rename must not reach the disk before the data does.
    bool synced = ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 || !synced) {
        ::unlink(temp.c_str());
        throw std::runtime_error("cannot write " + temp.string() + ": " + std::strerror(err));
    }
    Commit(temp, target);
}

// Both paths must be on one file system, as rename cannot move a file across two.
void SafeFile::Commit(const fs::path& temp, const fs::path& target) {
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        throw std::runtime_error("cannot replace " + target.string() + ": " + std::strerror(err));
    }
}

}  // namespace HostFramework
