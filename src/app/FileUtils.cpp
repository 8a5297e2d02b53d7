#include "app/FileUtils.h"

#include <fnmatch.h>

#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"

namespace HostFramework {

namespace fs = std::filesystem;

namespace {

// Access and argument errors read as "error"; every other failure (missing file or folder, file in
// use, disk full) is an input/output error.
bool IsAccessOrArgumentError(const std::error_code& ec) {
    return ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted ||
           ec == std::errc::read_only_file_system || ec == std::errc::invalid_argument ||
           ec == std::errc::is_a_directory;
}

void Fail(const char* ioText, const char* otherText, const std::error_code& ec, const std::string& what) {
    std::string msg = IsAccessOrArgumentError(ec) ? otherText : ioText;
    Engine::Log::Error(msg + ec.message() + ": " + what);
}

// Clears the read-only flag of an existing destination (there is no hidden flag on this file system).
void MakeWritable(const fs::path& p) {
    std::error_code ec;
    auto st = fs::symlink_status(p, ec);
    // Missing paths, folders and links are left alone. fs::permissions follows links, so without
    // this test the target of a link would be changed.
    if (ec || !fs::is_regular_file(st)) return;
    // Only the owner's write bit is added: mode 0444 becomes 0644. A failure here is dropped, and
    // the caller's own step decides the result.
    if ((st.permissions() & fs::perms::owner_write) == fs::perms::none)
        fs::permissions(p, fs::perms::owner_write, fs::perm_options::add, ec);
}

}  // namespace

bool FileUtils::CopyFile(const std::string& sourceName, const std::string& destinationName) {
    std::error_code ec;
    if (sourceName.empty() || destinationName.empty()) ec = std::make_error_code(std::errc::invalid_argument);
    if (!ec) {
        MakeWritable(destinationName);
        // is_directory follows links, so a link to a folder is refused too. An error it leaves in
        // ec is replaced by the result of copy_file.
        if (fs::is_directory(sourceName, ec)) ec = std::make_error_code(std::errc::is_a_directory);
        else fs::copy_file(sourceName, destinationName, fs::copy_options::overwrite_existing, ec);
    }
    if (ec) {
        Fail("copy file ioException: ", "copy file error: ", ec, sourceName + " -> " + destinationName);
        return false;
    }
    return true;
}

bool FileUtils::MoveFile(const std::string& sourceName, const std::string& destinationName) {
    std::error_code ec;
    if (sourceName.empty() || destinationName.empty()) ec = std::make_error_code(std::errc::invalid_argument);
    if (!ec) {
        MakeWritable(destinationName);
        auto st = fs::symlink_status(sourceName, ec);
        if (!ec && fs::is_directory(st)) ec = std::make_error_code(std::errc::is_a_directory);
        if (!ec) fs::rename(sourceName, destinationName, ec);
        // A rename cannot cross file systems. The source is removed only after the copy has
        // succeeded, so a failed copy keeps it; if the removal fails, both files exist and the
        // move counts as failed.
        if (ec == std::errc::cross_device_link) {
            ec.clear();
            fs::copy_file(sourceName, destinationName, fs::copy_options::overwrite_existing, ec);
            if (!ec) fs::remove(sourceName, ec);
        }
    }
    if (ec) {
        Fail("move file ioException: ", "move file error: ", ec, sourceName + " -> " + destinationName);
        return false;
    }
    return true;
}

bool FileUtils::DeleteFile(const std::string& filename) {
    std::error_code ec;
    if (filename.empty()) ec = std::make_error_code(std::errc::invalid_argument);
    if (!ec) {
        auto st = fs::symlink_status(filename, ec);
        if (ec || !fs::exists(st)) return true;  // nothing to delete
        if (fs::is_directory(st)) ec = std::make_error_code(std::errc::is_a_directory);
        else {
            MakeWritable(filename);
            fs::remove(filename, ec);
        }
    }
    if (ec) {
        Fail("delete file ioException: ", "delete file error: ", ec, filename);
        return false;
    }
    return true;
}

bool FileUtils::DeleteFolder(const std::string& directoryPath) {
    std::error_code ec;
    auto st = fs::symlink_status(directoryPath, ec);
    // A missing folder is a failure, whereas DeleteFile takes a missing file as success. A link to
    // a folder is refused as well.
    if (!ec && !fs::is_directory(st)) ec = std::make_error_code(std::errc::no_such_file_or_directory);
    if (!ec) {
        fs::directory_iterator it(directoryPath, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            const auto path = it->path().string();
            // A link, to a folder or not, is deleted as a file: its target is left alone.
            auto est = it->symlink_status(ec);
            if (ec) break;
            if (fs::is_directory(est)) DeleteFolder(path);
            else DeleteFile(path);
        }
        // fs::remove deletes a folder only when it is empty, so the children go first. Their
        // results are not checked: a child that stays makes this removal fail, and the failure
        // passes up through the parent folders in the same way.
        if (!ec) fs::remove(directoryPath, ec);
    }
    if (ec) {
        Engine::Log::Error("delete directory error: " + ec.message() + ": " + directoryPath);
        return false;
    }
    return true;
}

bool FileUtils::CopyDirectory(const std::string& sourcePath, const std::string& destinationPath) {
    std::error_code ec;
    bool ok = true;
    auto st = fs::symlink_status(sourcePath, ec);
    if (!ec && !fs::is_directory(st)) ec = std::make_error_code(std::errc::no_such_file_or_directory);
    if (!ec && !fs::is_directory(destinationPath)) fs::create_directories(destinationPath, ec);
    if (!ec) {
        bool subfolderFailed = false;
        fs::directory_iterator it(sourcePath, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            const fs::path target = fs::path(destinationPath) / it->path().filename();
            auto est = it->symlink_status(ec);
            if (ec) break;
            if (fs::is_symlink(est)) {
                // Copied as a link: what it points at is neither read nor copied.
                std::error_code lec;
                // copy_symlink does not replace an existing entry, so the old one goes first; if
                // it cannot be removed, copy_symlink reports the error.
                fs::remove(target, lec);
                fs::copy_symlink(it->path(), target, lec);
                if (lec) {
                    Engine::Log::Error("copy file ioException: " + lec.message() + ": " + it->path().string());
                    ok = false;
                    break;
                }
            } else if (fs::is_directory(est)) {
                if (!fs::is_directory(target)) fs::create_directory(target, ec);
                if (ec) break;
                // After one failed subfolder, later subfolders are still created but not filled,
                // while files and links go on being copied. A failed file or link ends the loop at
                // once. Either way the result is false.
                if (!subfolderFailed && !CopyDirectory(it->path().string(), target.string())) {
                    subfolderFailed = true;
                    ok = false;
                }
            } else if (!CopyFile(it->path().string(), target.string())) {
                ok = false;
                break;
            }
        }
    }
    if (ec) {
        Engine::Log::Error("copy directory error: " + ec.message() + ": " + sourcePath);
        return false;
    }
    return ok;
}

int FileUtils::GetFilesCount(const std::string& dirInfo, const std::string& fileType) {
    int count = 0;
    // Linked folders are not entered (the iterator's default), and a link is counted as a file
    // only when it is not a link to a folder.
    for (fs::recursive_directory_iterator it(dirInfo), end; it != end; ++it) {
        auto st = it->symlink_status();
        if (fs::is_directory(st)) continue;
        if (fs::is_symlink(st)) {
            std::error_code ec;
            // A broken link gives false here and goes on to be matched as a file.
            if (fs::is_directory(it->path(), ec)) continue;
        }
        // The pattern is matched against the bare file name: "*.lua" counts a.lua and sub/b.lua
        // but not c.lua.bak.
        if (fileType.empty() || fnmatch(fileType.c_str(), it->path().filename().c_str(), 0) == 0) ++count;
    }
    return count;
}

// Leaves an empty folder at path, with missing parents created, whether a file, a link or a full
// folder stood there before.
void FileUtils::ReCreateDirectory(const std::string& path) {
    // remove_all deletes links themselves, never what they point at.
    if (fs::exists(fs::symlink_status(path))) fs::remove_all(path);
    fs::create_directories(path);
}

}  // namespace HostFramework
