#include "gfx/screen.h"

Screen::Screen(uint16_t w, uint16_t h, uint16_t bitsPerPixel) {
    const Video video = openVideo(w, h, bitsPerPixel);
    surface = video.surface;
    format = video.format;
    pixels = video.pixels;
    pixelCount = int32_t(w) * h;
    width = w;
    height = h;
}

// A screen without a surface is a frame kept off the display (a tool's or a
// test's): nothing to show.
void Screen::update() {
    if (surface) showVideo({surface, format, pixels}, width, height);
}
