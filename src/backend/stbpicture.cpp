// Pictures decoded by stb_image, for the machines that have no SDL_image: the
// browser (emscripten's own stb_image) and Windows (Debian's libstb, compiled
// in by src/backend/stbimage.cpp). The same decoder gives the same pixels in a
// page, under node and under Windows.
#include "backend/backend.h"

#include <cstdio>
#include <vector>

extern "C" {
unsigned char* stbi_load_from_memory(const unsigned char* buffer, int length, int* x, int* y, int* channels,
                                     int wanted);
void stbi_image_free(void* pixels);
}

uint16_t* decodePicture(const char* fileName, SDL_PixelFormat*, uint16_t& width, uint16_t& height) {
    FILE* f = std::fopen(fileName, "rb");
    if (!f) return nullptr;
    std::vector<unsigned char> bytes;
    unsigned char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    int w, h, channels;
    unsigned char* rgba = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    if (!rgba) return nullptr;
    width = uint16_t(w);
    height = uint16_t(h);
    // Packed the way SDL converts 24-bit colour to RGB565 on the desktop: the
    // top bits of each channel, the rest dropped.
    uint16_t* pixels = new uint16_t[size_t(w) * h];
    for (size_t i = 0, n = size_t(w) * h; i < n; i++) {
        const unsigned char* p = rgba + 4 * i;
        pixels[i] = uint16_t((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | p[2] >> 3);
    }
    stbi_image_free(rgba);
    return pixels;
}
