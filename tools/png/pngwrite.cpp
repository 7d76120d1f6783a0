// The RGB565 side of PNG writing, the same on every build; writePngRgb itself
// is pnglib.cpp (libpng) or pngstored.cpp (no library at all).
#include "pngwrite.h"

#include <vector>

void rgb565To888(uint16_t p, uint8_t out[3]) {
    unsigned r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    out[0] = uint8_t(r << 3 | r >> 2);
    out[1] = uint8_t(g << 2 | g >> 4);
    out[2] = uint8_t(b << 3 | b >> 2);
}

bool writePng565(const std::string& path, int w, int h, const uint16_t* pixels) {
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (size_t i = 0; i < size_t(w) * h; i++) rgb565To888(pixels[i], &rgb[i * 3]);
    return writePngRgb(path, w, h, rgb.data());
}
