// PNG writing through libpng, for the desktop and the handheld builds.
#include "pngwrite.h"

#include <png.h>
#include <cstdio>

namespace {

// 8 bits a channel, `channels` of them (3 RGB, 4 RGBA) a pixel.
bool writePng(const std::string& path, int w, int h, const uint8_t* bytes, int channels) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports a later error by longjmp back to this setjmp, so one cleanup path serves a
    // failed create and any write error after it, and it always closes the file.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 9);
    // Level 9 with every filter tried on each row gives the smallest file at the cost of a slower
    // write.
    png_set_filter(png, 0, PNG_ALL_FILTERS);
    png_set_IHDR(png, info, w, h, 8, channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; y++)
        png_write_row(png, const_cast<png_bytep>(bytes + size_t(y) * w * channels));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may fail to reach the file only at close, so its result decides success.
    return std::fclose(f) == 0;
}

}  // namespace

bool writePngRgb(const std::string& path, int w, int h, const uint8_t* rgb) { return writePng(path, w, h, rgb, 3); }

bool writePngRgba(const std::string& path, int w, int h, const uint8_t* rgba) { return writePng(path, w, h, rgba, 4); }
