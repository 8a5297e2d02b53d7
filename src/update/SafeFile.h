#pragma once
// Crash-safe replacement of files that a later start relies on: the new content goes to a temporary
// file in the same folder and is renamed over the target, so a process killed at any moment leaves
// either the old file or the new one, never a torn one.
#include <filesystem>
#include <string>
#include <string_view>

namespace HostFramework {

class SafeFile {
public:
    // The temporary name used while `target` is being written.
    static std::filesystem::path TempPathFor(const std::filesystem::path& target);
    // Writes `content` to the temporary name, flushes it to the disk and renames it over `target`.
    // Errors throw std::runtime_error; the target is then untouched.
    static void WriteAllText(const std::filesystem::path& target, std::string_view content);
    // Renames a finished temporary file over its target (throws on failure).
    static void Commit(const std::filesystem::path& temp, const std::filesystem::path& target);
};

}  // namespace HostFramework
