#pragma once
// The one test of archive entries against the folder they unpack into, for every unpacker: a name
// must stay below the folder (no rooted name, no ".." component, no backslash, no drive letter),
// an entry must be a plain file or folder (no link or device), and the folders on the way must not
// pass through a link already in the tree. Components are compared one by one, never as string
// prefixes. Refusals throw std::runtime_error naming the entry.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct zip;  // an open archive of the ZIP reader

namespace HostFramework {

class ArchiveGuard {
public:
    // What the archive says an entry is, from its Unix mode bits (0 when the packer gave none).
    static bool IsPlainKind(unsigned unixMode);
    // The Unix mode bits an archive records for its entry `index`, 0 when the packer gave none.
    static unsigned UnixMode(struct zip* archive, uint64_t index);

    // The entry's components below the folder, "." and empty ones dropped; empty for a folder entry
    // (a name ending in '/'). Throws for a name that could reach outside the folder, or for an entry
    // whose mode is not a plain file or folder.
    static std::vector<std::string> Components(std::string_view name, unsigned unixMode = 0);

    // Creates the folders of all but the last component below `root`, one level at a time, and
    // gives the file's path. Throws when a folder on the way is a link or cannot be created.
    static std::filesystem::path PrepareTarget(const std::filesystem::path& root, const std::vector<std::string>& parts,
                                               std::string_view name);

    [[noreturn]] static void Refuse(std::string_view name, std::string_view why);
};

}  // namespace HostFramework
