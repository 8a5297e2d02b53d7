#pragma once
// Crash-safe replacement of files that a later start relies on: the new content goes to a temporary
// file in the same folder, reaches the disk and is renamed over the target, so a process killed at
// any moment leaves either the old file or the new one, never a torn one. Every failure removes the
// temporary file and leaves the target untouched. Temporary names are made unique when the file is
// created, never overwriting a file that exists: a file that happens to bear the name the writer
// would have chosen (an unpacked archive entry, say) is neither truncated nor renamed away.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

class SafeFile {
public:
    // Writes `content` to the temporary name, flushes it to the disk and renames it over `target`.
    // Errors throw std::runtime_error.
    static void WriteAllText(const std::filesystem::path& target, std::string_view content);

    // Whether Commit waits for the data to reach the disk before the rename. Without it a killed
    // process still leaves the old file or the new one; only a power cut can leave a torn one. For
    // writers of thousands of files (an archive's entries) that a later synced write confirms.
    enum class Sync { BeforeRename, None };

    // The streaming form, for content that arrives in pieces: creates the temporary file (the
    // target's name followed by ".~tmp" and a unique suffix), takes any
    // number of Writes, and Commit puts it in place. Destroyed without a Commit (an error, a stopped
    // job), it removes the temporary file. Errors throw std::runtime_error.
    explicit SafeFile(std::filesystem::path target, Sync sync = Sync::BeforeRename);
    // The same with the temporary file under a unique name in `tempFolder` (on the target's file
    // system), for writers whose targets are named by outside data: no target can then be another
    // one's temporary file.
    SafeFile(std::filesystem::path target, Sync sync, const std::filesystem::path& tempFolder);
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    void Write(const void* data, size_t size);
    void Commit();

private:
    [[noreturn]] void Fail(const std::string& what, int err);

    std::filesystem::path target_;
    std::filesystem::path temp_;
    Sync sync_;
    int fd_ = -1;
};

}  // namespace Engine
