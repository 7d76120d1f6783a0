// The one drawing target: a 16-bit RGB565 software surface. Every drawing routine
// writes its pixels directly; update() shows the whole surface once per frame.
#pragma once
#include "backend/backend.h"

#include <cstdint>

struct Screen {
    SDL_Surface* surface = nullptr;  // none: a frame kept off the display
    SDL_PixelFormat* format = nullptr;
    int32_t pixelCount = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t* pixels = nullptr;

    Screen() = default;

    // Initialises SDL (video, audio, joystick) and opens the video mode; ends the
    // process with status 1 and one line on stderr when either fails.
    Screen(uint16_t width, uint16_t height, uint16_t bitsPerPixel);

    void update();

    // Soft diagonal blur of the block [x0, x1) x [y0, y1) of a 320-wide picture
    // with at least the screen's rows, written one row up into the screen. A block
    // reaching an edge is cut to the pixels whose neighbours all exist, columns
    // 1..width-2 and rows 1..height-2. In the drawing aids library, which the
    // game does not link.
    void blur(const uint16_t* source, uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1);
};
