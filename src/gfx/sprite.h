// An animation strip over one Image: frames side by side, colours in the upper
// half of the picture and, row for row, an alpha mask (green channel) below.
#pragma once
#include "gfx/image.h"

#include <cstdint>
#include <vector>

// A strip is only read: which frame a figure shows is the game's to keep.
struct Sprite {
    const Image* image;  // shared between sprites, not owned
    uint16_t frameCount;
    uint16_t frameWidth;
    uint16_t colourHeight;

    // The part of each frame with anything to draw, found once: the drawing
    // loops never visit the clear margins around a figure. Right and bottom
    // are exclusive; a frame with nothing to draw has an empty box.
    struct Box {
        uint16_t left = 0, top = 0, right = 0, bottom = 0;
    };
    std::vector<Box> boxes;  // one for every frame the picture holds whole

    Sprite(const Image* image, uint16_t frameCount);
    // Draws frame with its top-left at (x, y) on target; whatever falls off the
    // screen is skipped, and so is a frame beyond the strip.
    void draw(Screen& target, uint16_t frame, int16_t x, int16_t y) const;
    // The same at half its opacity: a ghost of the figure over what is there.
    void drawFaint(Screen& target, uint16_t frame, int16_t x, int16_t y) const;
};
