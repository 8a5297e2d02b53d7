#pragma once
// Reads a whole file of the file system into a buffer sized from it, without an intermediate copy.
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

namespace HostFramework {

// Nothing when the path is no regular file or cannot be read.
template <class Buffer>
std::optional<Buffer> ReadWholeFile(const std::filesystem::path& fullPath) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fullPath, ec)) return std::nullopt;
    const auto size = std::filesystem::file_size(fullPath, ec);
    if (ec) return std::nullopt;
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) return std::nullopt;
    Buffer out(size_t(size), 0);
    if (size != 0 && !in.read(reinterpret_cast<char*>(out.data()), std::streamsize(size))) return std::nullopt;
    return out;
}

}  // namespace HostFramework
