/*
 * Loads a glyph sheet and draws strings from it: the constructor exits when the sheet is smaller
 * than the 16 x 6 grid of cells, and drawText copies each character's cell onto the screen,
 * leaving zero pixels transparent and advancing glyphWidth per character.
 */
#include "gfx/font.h"

#include "gfx/tables.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

constexpr int cellsPerRow = 16;
constexpr int cellRows = 6;  // codes 32..122

Font::Font(const char* fileName, Screen* screen, uint16_t gw, uint16_t gh)
    : glyphWidth(gw), glyphHeight(gh), image(new Image(fileName, screen)) {
    int needW = cellsPerRow * (gw + 1), needH = cellRows * (gh + 1);
    if (image->width < needW || image->height < needH) {
        std::fprintf(stderr, "%s: glyph sheet is %dx%d, needs at least %dx%d\n", fileName,
                     image->width, image->height, needW, needH);
        std::exit(1);
    }
}

void Font::drawText(uint16_t x, uint16_t y, Screen* screen, const char* text) {
    const size_t length = std::strlen(text);
    const uint16_t* sheet = image->pixels;
    const int sheetWidth = image->width;
    uint16_t p = 0;
    for (size_t n = 0; n < length; n++) {
        unsigned ch = static_cast<unsigned char>(text[n]);
        // Codes outside 32..122 use cell 0, the space; 'A' (65) is cell 33, so column 33 & 15 = 1
        // and row 33 >> 4 = 2.
        unsigned g = (ch >= 32 && ch <= 122) ? ch - 32 : 0;
        int cx = (glyphWidth + 1) * int(g & 15);
        int cy = (glyphHeight + 1) * int(g >> 4);
        // Each cell's column 0 and row 0 are skipped and its last column is never read, so a glyph
        // draws at most glyphWidth - 1 columns wide.
        for (int j = 1; j < glyphWidth; j++) {
            uint16_t sx = uint16_t(x + p + j);
            if (sx == 0 || sx >= screen->width) continue;
            for (int k = 1; k <= glyphHeight; k++) {
                uint16_t sy = uint16_t(y + k);
                if (sy == 0 || sy >= screen->height) continue;
                uint16_t v = sheet[sheetWidth * (cy + k) + cx + j];
                if (v != 0) screen->pixels[rowOffset320[sy] + sx] = v;
            }
        }
        p = uint16_t(p + glyphWidth);
    }
}
