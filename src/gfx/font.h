// Fixed-cell bitmap font over a glyph sheet: characters 32..122, 16 cells a row,
// each cell (glyphWidth + 1) x (glyphHeight + 1) pixels, colour 0 transparent.
#pragma once
#include "gfx/image.h"

#include <cstdint>

struct Font {
    uint16_t glyphWidth;   // pen advance per character
    uint16_t glyphHeight;  // rows drawn per glyph
    Image* image;          // the glyph sheet, owned

    // Loads the sheet without a size check; a sheet too small for its 16 x 6
    // cells is refused with one line on stderr and status 1.
    Font(const char* fileName, Screen* screen, uint16_t glyphWidth, uint16_t glyphHeight);

    // Positions wrap at 16 bits, so 65535 works as -1; anything off the screen,
    // and screen column 0 and row 0, is never written.
    void drawText(uint16_t x, uint16_t y, Screen* screen, const char* text);
};
