#include "gfx/image.h"

#include "gfx/tables.h"

#include <SDL_image.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

Image::Image(const char* fileName, Screen* scr, uint32_t expectedSize) : screen(scr) {
    if (expectedSize != 0) {
        FILE* f = std::fopen(fileName, "rb");
        if (!f) std::exit(1);
        std::fseek(f, 0, SEEK_END);
        long size = std::ftell(f);
        std::printf("%s %d\n", fileName, int(size));
        if (size != long(expectedSize)) std::exit(1);
        std::fclose(f);
    }
    SDL_Surface* loaded = IMG_Load(fileName);
    if (!loaded) std::exit(1);
    SDL_Surface* converted = SDL_ConvertSurface(loaded, screen->format, 0);
    if (!converted) std::exit(1);

    width = uint16_t(converted->w);
    height = uint16_t(converted->h);
    pixelCount = uint32_t(width) * height;
    left = 0;
    top = 0;
    right = width;
    bottom = height;

    // Row by row through the pitch: an odd-width surface has padded rows.
    pixels = new uint16_t[pixelCount];
    const uint8_t* src = static_cast<const uint8_t*>(converted->pixels);
    for (int y = 0; y < height; y++)
        std::memcpy(pixels + size_t(y) * width, src + size_t(y) * converted->pitch, size_t(width) * 2);

    SDL_FreeSurface(loaded);
    SDL_FreeSurface(converted);
}

void Image::draw() {
    uint32_t n = 0;
    for (int y = top; y < bottom; y++)
        for (int x = left; x < right; x++) screen->pixels[rowOffset320[y] + x] = pixels[n++];
}

void Image::drawRows(uint16_t firstRow, uint16_t rowCount) {
    if (rowCount == 0) return;
    uint32_t n = uint32_t(firstRow) * width;
    for (int y = top; y < top + rowCount; y++)
        for (int x = left; x < right; x++) screen->pixels[rowOffset320[y] + x] = pixels[n++];
}

void Image::drawAdditive(uint8_t greenAsGrey) {
    uint32_t n = 0;
    for (int y = top; y < bottom; y++) {
        for (int x = left; x < right; x++) {
            uint16_t s = pixels[n++];
            uint16_t& d = screen->pixels[rowOffset320[y] + x];
            if (s == 0 || d == 0xFFFF) continue;
            unsigned r = d >> 11, g = (d >> 5) & 63, b = d & 31;
            if (greenAsGrey) {
                unsigned grey = (s >> 5) & 63;
                r += grey;
                g += 2 * grey;
                b += grey;
            } else {
                r += s >> 11;
                g += (s >> 5) & 63;
                b += s & 31;
            }
            if (r > 31) r = 31;
            if (g > 63) g = 63;
            if (b > 31) b = 31;
            d = uint16_t(r << 11 | g << 5 | b);
        }
    }
}
