#include "engine/assets/PngSize.h"

#include <png.h>

#include <cstring>

namespace Engine {

namespace {

struct Source {
    const unsigned char* data;
    size_t size;
    size_t at;
};

struct Failure {
    char text[200];
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* src = static_cast<Source*>(png_get_io_ptr(png));
    if (length > src->size - src->at) png_error(png, "PNG data ends early");
    std::memcpy(out, src->data + src->at, length);
    src->at += length;
}

void OnError(png_structp png, png_const_charp message) {
    auto* f = static_cast<Failure*>(png_get_error_ptr(png));
    std::strncpy(f->text, message, sizeof f->text - 1);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Kept free of objects with destructors: libpng leaves it by longjmp on a broken header.
bool ReadHeader(Source& src, Failure& failure, png_uint_32& w, png_uint_32& h) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, OnError, OnWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &src, ReadFromMemory);
    png_read_info(png, info);
    w = png_get_image_width(png, info);
    h = png_get_image_height(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

bool ReadPngSize(const void* data, size_t size, int& width, int& height, std::string& error) {
    auto* bytes = static_cast<const unsigned char*>(data);
    if (size < 8 || png_sig_cmp(bytes, 0, 8) != 0) {
        error = "not a PNG image";
        return false;
    }
    Source src{bytes, size, 0};
    Failure failure{};
    png_uint_32 w = 0, h = 0;
    if (!ReadHeader(src, failure, w, h)) {
        error = failure.text[0] ? failure.text : "unreadable PNG header";
        return false;
    }
    width = int(w);
    height = int(h);
    return true;
}

}  // namespace Engine
