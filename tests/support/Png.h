#pragma once
// Reads a PNG file back as 8-bit RGBA texels for tests that check what was written.
#include <cstdint>
#include <filesystem>
#include <vector>

#include <png.h>

namespace TestSupport {

struct PngTexels {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> texels;  // RGBA, row 0 at the top
};

// Empty (width and height 0) when the file is missing or not a PNG.
inline PngTexels ReadPng(const std::filesystem::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
    image.format = PNG_FORMAT_RGBA;
    PngTexels out;
    out.texels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.texels.data(), 0, nullptr)) return {};  // frees the image itself
    out.width = image.width;
    out.height = image.height;
    return out;
}

}  // namespace TestSupport
