/*
 * Vets ZIP entries and prepares the folders that a file is unpacked into. The mode from UnixMode
 * goes into Components, which splits a name into parts or rejects it, and those parts go into
 * PrepareTarget, the one step that touches the disk. No state is kept between calls, and a
 * rejected entry leaves through Refuse as an exception.
 */
#include "app/ArchiveGuard.h"

#include <sys/stat.h>
#include <zip.h>

#include <stdexcept>
#include <system_error>

namespace HostFramework {

unsigned ArchiveGuard::UnixMode(zip_t* archive, uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0 || opsys != ZIP_OPSYS_UNIX) return 0;
    // The Unix mode sits in the upper 16 bits: 0x81A40000 gives 0x81A4, octal 100644, a regular
    // file.
    return attributes >> 16;
}

namespace fs = std::filesystem;

void ArchiveGuard::Refuse(std::string_view name, std::string_view why) {
    throw std::runtime_error("Unzip refused entry \"" + std::string(name) + "\": " + std::string(why));
}

bool ArchiveGuard::IsPlainKind(unsigned unixMode) {
    const unsigned kind = unixMode & S_IFMT;
    return kind == 0 || kind == S_IFREG || kind == S_IFDIR;
}

std::vector<std::string> ArchiveGuard::Components(std::string_view name, unsigned unixMode) {
    if ((unixMode & S_IFMT) == S_IFLNK) Refuse(name, "symbolic link");
    if (!IsPlainKind(unixMode)) Refuse(name, "not a plain file or folder");
    if (name.empty()) Refuse(name, "empty name");
    if (name.front() == '/') Refuse(name, "rooted path");
    // Another system reads a backslash as a separator, and "C:" as a drive: both can name a path
    // outside the folder there, and a file of that literal name here is never what was meant.
    if (name.find('\\') != std::string_view::npos) Refuse(name, "backslash in name");
    const auto letter = static_cast<unsigned char>(name.front());
    if (name.size() >= 2 && name[1] == ':' && ((letter | 0x20) >= 'a' && (letter | 0x20) <= 'z'))
        Refuse(name, "drive letter");
    std::vector<std::string> parts;
    size_t start = 0;
    // The bound includes size() so that a trailing slash ends in one empty part, which is dropped.
    // "a//b/./c" gives a, b, c.
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string_view::npos) slash = name.size();
        std::string_view part = name.substr(start, slash - start);
        if (part == "..") Refuse(name, "\"..\" component");
        if (!part.empty() && part != ".") parts.emplace_back(part);
        start = slash + 1;
    }
    if (name.back() == '/') parts.clear();  // folder entries make nothing: a file's folders are made for it
    return parts;
}

fs::path ArchiveGuard::PrepareTarget(const fs::path& root, const std::vector<std::string>& parts, std::string_view name) {
    if (parts.empty()) Refuse(name, "names no file");
    fs::path walk = root;
    for (size_t k = 0; k + 1 < parts.size(); ++k) {
        walk /= parts[k];
        std::error_code ec;
        // symlink_status does not follow links, so a link to a folder shows as a link here and not
        // as a directory.
        const auto st = fs::symlink_status(walk, ec);
        if (st.type() == fs::file_type::symlink) Refuse(name, "path passes through a symbolic link");
        if (st.type() == fs::file_type::directory) continue;
        // create_directory also returns false, with no error set, when the folder already exists;
        // only false together with an error is a failure.
        if (!fs::create_directory(walk, ec) && ec)
            throw std::runtime_error("cannot create " + walk.string() + ": " + ec.message());
    }
    return walk / parts.back();
}

}  // namespace HostFramework
