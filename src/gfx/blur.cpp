// A soft diagonal blur of part of a picture onto the screen. The game never
// calls it; it lives in the drawing aids library with its tests.
#include "gfx/screen.h"

#include "gfx/tables.h"

#include <vector>

void Screen::blur(const uint16_t* source, uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1) {
    if (y0 >= y1) return;
    // The block is kept where every pixel read or written exists: the diagonal
    // neighbours need one column and one row of margin on each side, and the
    // result lands one row up, so clamp the block rather than read past an edge.
    int left = x0 < 1 ? 1 : x0;
    int right = x1 > width - 1 ? width - 1 : x1;
    int top = y0 < 1 ? 1 : y0;
    int bottom = y1 > height - 1 ? height - 1 : y1;
    if (left >= right || top >= bottom) return;

    std::vector<uint16_t> scratch(pixelCount);
    for (int y = top; y < bottom; y++) {
        const uint16_t* above = source + rowOffset320[y - 1];
        const uint16_t* row = source + rowOffset320[y];
        const uint16_t* below = source + rowOffset320[y + 1];
        for (int x = left; x < right; x++) {
            uint16_t p[5] = {above[x - 1], above[x + 1], row[x], below[x - 1], below[x + 1]};
            unsigned r = 0, g = 0, b = 0;
            for (uint16_t q : p) {
                r += q >> 11;
                g += (q >> 5) & 63;
                b += q & 31;
            }
            r /= 5; g /= 5; b /= 5;
            if (r > 31) r = 31;
            if (g > 63) g = 63;
            if (b > 31) b = 31;
            scratch[rowOffset320[y] + x] = uint16_t(r << 11 | g << 5 | b);
        }
    }
    for (int y = top; y < bottom; y++)
        for (int x = left; x < right; x++)
            pixels[rowOffset320[y - 1] + x] = scratch[rowOffset320[y] + x];
}
