#pragma once
// The pixel size of a PNG image, read by libpng from its header.
#include <cstddef>
#include <string>

namespace Engine {

// False and an error text when the bytes are no PNG image or its header is broken.
bool ReadPngSize(const void* data, size_t size, int& width, int& height, std::string& error);

}  // namespace Engine
