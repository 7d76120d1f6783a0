// Drawing a picture straight onto the screen through its rectangle: whole, by
// rows, or added onto what is there. The game never does; the tools and tests
// that do link the drawing aids library (see CMakeLists.txt).
#include "gfx/image.h"

#include "gfx/tables.h"

#include <algorithm>
#include <cstring>

// The drawing operations take the draw rectangle as it stands (it is public), so
// they keep to the part that lands on the screen and stop before reading past the
// picture. The running index still moves a whole rectangle row per screen row, so
// whatever is drawn is exactly what an unclipped copy would put there.

void Image::draw() {
    if (bottom > top) drawRows(0, uint16_t(bottom - top));
}

void Image::drawRows(uint16_t firstRow, uint16_t rowCount) {
    if (rowCount == 0 || right <= left) return;
    const uint32_t span = right - left;
    const int lastRow = std::min<int>(top + rowCount, screen->height);
    const int shown = std::min<int>(right, screen->width) - left;
    if (shown <= 0) return;
    uint32_t n = uint32_t(firstRow) * width;
    for (int y = top; y < lastRow && n + shown <= pixelCount; y++, n += span)
        std::memcpy(screen->pixels + rowOffset320[y] + left, pixels + n, size_t(shown) * 2);
}

void Image::drawAdditive(uint8_t greenAsGrey) {
    if (right <= left) return;
    const uint32_t span = right - left;
    const int lastRow = std::min<int>(bottom, screen->height);
    const int shown = std::min<int>(right, screen->width) - left;
    if (shown <= 0) return;
    uint32_t n = 0;
    for (int y = top; y < lastRow && n + shown <= pixelCount; y++, n += span) {
        const uint16_t* src = pixels + n;
        uint16_t* out = screen->pixels + rowOffset320[y] + left;
        for (int x = 0; x < shown; x++) {
            const unsigned s = src[x], d = out[x];
            // Black adds nothing, and white is already as bright as it gets.
            if (s == 0 || d == 0xFFFF) continue;
            unsigned r = d >> 11, g = (d >> 5) & 63, b = d & 31;
            if (greenAsGrey) {
                const unsigned grey = (s >> 5) & 63;
                r += grey;
                g += 2 * grey;
                b += grey;
            } else {
                r += s >> 11;
                g += (s >> 5) & 63;
                b += s & 31;
            }
            out[x] = uint16_t(std::min(r, 31u) << 11 | std::min(g, 63u) << 5 | std::min(b, 31u));
        }
    }
}
