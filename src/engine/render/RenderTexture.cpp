#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include <png.h>

#include "engine/util/SafeFile.h"

namespace Engine {

ENGINE_DEFINE_ASSET_KIND(RenderTexture, "Engine.RenderTexture", Texture)

RenderTexture::RenderTexture(int width, int height, int /*depth*/, Filter filter)
    : Texture("", width, height), filterMode(filter) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        throw ArgumentError("a render texture is 1 to 8192 texels wide and high");
}

void RenderTexture::Create() {
    if (texels_.empty()) texels_.assign(size_t(width()) * size_t(height()), glm::vec4(0.f));
}

void RenderTexture::Release() { std::vector<glm::vec4>().swap(texels_); }

glm::vec4 RenderTexture::GetPixel(int x, int y) const {
    if (texels_.empty() || x < 0 || y < 0 || x >= width() || y >= height()) return glm::vec4(0.f);
    return texels_[size_t(y) * size_t(width()) + size_t(x)];
}

void RenderTexture::SetPixel(int x, int y, const glm::vec4& c) {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return;
    texels()[size_t(y) * size_t(width()) + size_t(x)] = c;
}

glm::vec4 RenderTexture::Sample(glm::vec2 uv) const {
    const int x = std::clamp(int(std::floor(uv.x * float(width()))), 0, width() - 1);
    const int y = std::clamp(int(std::floor(uv.y * float(height()))), 0, height() - 1);
    return GetPixel(x, y);
}

std::vector<glm::vec4>& RenderTexture::texels() {
    Create();
    return texels_;
}

void RenderTexture::WritePng(const std::filesystem::path& path) const {
    const size_t w = size_t(width()), h = size_t(height());
    std::vector<uint8_t> rgba(w * h * 4);
    auto to8 = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    for (size_t y = 0; y < h; ++y) {
        uint8_t* row = &rgba[(h - 1 - y) * w * 4];
        for (size_t x = 0; x < w; ++x) {
            const glm::vec4 c = GetPixel(int(x), int(y));
            for (int k = 0; k < 4; ++k) row[x * 4 + size_t(k)] = to8(c[k]);
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // First pass sizes the file, second writes it.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr))
        throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr))
        throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
    bytes.resize(size);
    SafeFile::WriteAllText(path, bytes);
}

}  // namespace Engine
