#pragma once
// Copy, move and delete files and folders. Each operation logs its own failure as an error and
// returns a success flag. Folder walks never follow symbolic links: a link is handled as the link
// itself, so nothing outside the tree is ever read, copied or deleted through one.
#include <string>

namespace HostFramework {

class FileUtils {
public:
    static bool CopyFile(const std::string& sourceName, const std::string& destinationName);
    // Replaces an existing destination.
    static bool MoveFile(const std::string& sourceName, const std::string& destinationName);
    static bool DeleteFile(const std::string& filename);
    static bool DeleteFolder(const std::string& directoryPath);
    static bool CopyDirectory(const std::string& sourcePath, const std::string& destinationPath);

    // Files matching the wildcard pattern ("*" and "?"; every file when empty), recursively.
    // Errors are thrown (std::filesystem::filesystem_error).
    static int GetFilesCount(const std::string& dirInfo, const std::string& fileType = "");
    static void ReCreateDirectory(const std::string& path);
};

}  // namespace HostFramework
