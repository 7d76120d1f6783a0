// A picture loaded once into a private, packed RGB565 buffer in the screen's
// format, so that per-frame readers fetch pixels by index with no locking or pitch.
#pragma once
#include "gfx/screen.h"

#include <cstdint>

struct Image {
    Screen* screen = nullptr;
    uint32_t pixelCount = 0;
    uint16_t* pixels = nullptr;  // pixel (x, y) is pixels[y * width + x]
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t left = 0;    // the draw rectangle on the screen
    uint16_t top = 0;
    uint16_t right = 0;
    uint16_t bottom = 0;

    // An empty picture, for tools and tests that fill pixels themselves.
    Image() = default;

    // Loads fileName (relative to the working directory). A file that cannot be
    // read or decoded ends the process with status 1.
    Image(const char* fileName, Screen* screen);

    // Onto the screen through the rectangle: in the drawing aids library, which
    // the game does not link.
    void draw();
    void drawRows(uint16_t firstRow, uint16_t rowCount);
    void drawAdditive(uint8_t greenAsGrey);
};
