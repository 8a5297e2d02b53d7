#pragma once
// The one reader of whole files from the file system. Regular files only: the buffer is sized from
// the file's recorded length, and a folder or device (whose seek-to-end answers a meaningless size)
// reads as nothing instead of an enormous allocation.
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

namespace Engine {

// Nothing when the path is no regular file or cannot be read. A file that shrank since its length
// was taken gives the bytes it still had.
template <class Buffer>
std::optional<Buffer> ReadWholeFile(const std::filesystem::path& fullPath) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fullPath, ec)) return std::nullopt;
    const auto size = std::filesystem::file_size(fullPath, ec);
    if (ec) return std::nullopt;
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) return std::nullopt;
    Buffer out(size_t(size), 0);
    if (size != 0) {
        in.read(reinterpret_cast<char*>(out.data()), std::streamsize(size));
        if (in.bad()) return std::nullopt;
        out.resize(size_t(in.gcount()));
    }
    return out;
}

}  // namespace Engine
