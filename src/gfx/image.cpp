/*
 * Decodes a picture into the screen's format, exits on failure, and makes the whole picture the
 * draw rectangle.
 */
#include "gfx/image.h"

#include <cstdlib>

Image::Image(const char* fileName, Screen* scr) : screen(scr) {
    pixels = decodePicture(fileName, screen->format, width, height);
    if (!pixels) std::exit(1);
    pixelCount = uint32_t(width) * height;
    left = 0;
    top = 0;
    right = width;
    bottom = height;
}
