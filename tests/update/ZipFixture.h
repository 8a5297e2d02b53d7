#pragma once
// Builds small ZIP archives for the update tests, including entries a real packer would not make.
#include <sys/stat.h>
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace TestSupport {

struct ZipEntry {
    std::string name;
    std::string data;
    bool symlink = false;     // mark the entry as a Unix symbolic link whose target is `data`
    bool rawName = false;     // clear the UTF-8 flag of the name (the fixture's data must not look like headers)
};

inline void BuildZip(const std::filesystem::path& out, const std::vector<ZipEntry>& entries) {
    int error = 0;
    zip_t* za = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za) throw std::runtime_error("zip_open failed");
    for (const auto& e : entries) {
        zip_int64_t index;
        zip_flags_t enc = ZIP_FL_ENC_UTF_8;
        if (!e.name.empty() && e.name.back() == '/') {
            index = zip_dir_add(za, e.name.c_str(), enc);
        } else {
            zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
            index = zip_file_add(za, e.name.c_str(), src, enc | ZIP_FL_OVERWRITE);
        }
        if (index < 0) throw std::runtime_error(std::string("zip add failed: ") + zip_strerror(za));
        if (e.symlink)
            zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    if (zip_close(za) != 0) throw std::runtime_error("zip_close failed");
    bool raw = false;
    for (const auto& e : entries) raw = raw || e.rawName;
    if (!raw) return;
    // Clear general-purpose bit 11 in every local and central header.
    std::string bytes;
    {
        std::ifstream in(out, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (size_t i = 0; i + 10 < bytes.size(); ++i) {
        if (bytes.compare(i, 4, "PK\x03\x04") == 0) bytes[i + 7] = static_cast<char>(bytes[i + 7] & ~0x08);
        if (bytes.compare(i, 4, "PK\x01\x02") == 0) bytes[i + 9] = static_cast<char>(bytes[i + 9] & ~0x08);
    }
    std::ofstream(out, std::ios::binary | std::ios::trunc) << bytes;
}

// Rewrites the uncompressed size both headers of entry `n` declare: a packer can write any number.
inline void SetDeclaredSize(std::string& zip, int n, uint32_t size) {
    const char le[4] = {static_cast<char>(size), static_cast<char>(size >> 8), static_cast<char>(size >> 16),
                        static_cast<char>(size >> 24)};
    int local = 0, central = 0;
    for (size_t i = 0; i + 30 < zip.size(); ++i) {
        if (zip.compare(i, 4, "PK\x03\x04") == 0 && local++ == n) zip.replace(i + 22, 4, le, 4);
        if (zip.compare(i, 4, "PK\x01\x02") == 0 && central++ == n) zip.replace(i + 24, 4, le, 4);
    }
}

}  // namespace TestSupport
