// An animation strip over one Image: frames side by side, colours in the upper
// half of the picture and, row for row, an alpha mask (green channel) below.
#pragma once
#include "gfx/image.h"

#include <cstdint>

struct Sprite {
    Screen* screen;
    Image* image;  // shared between sprites, not owned
    uint16_t frameCount;
    uint16_t currentFrame;
    uint16_t frameWidth;
    uint16_t colourHeight;

    Sprite(Image* image, uint16_t frameCount);
    void nextFrame();
    // Draws currentFrame with its top-left at (x, y); whatever falls off the
    // screen is skipped.
    void draw(int16_t x, int16_t y);
};
