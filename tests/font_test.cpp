// The bitmap font: which sheet cell each byte shows, which part of the cell
// reaches the screen, transparency, and clipping at 16-bit positions.
#include "gfx/font.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using fixtures::GuardedScreen;
using Pixel = GuardedScreen::Pixel;

// A sheet whose every pixel is non-zero and tells where it came from.
constexpr uint16_t sheetPixel(int x, int y) { return uint16_t(y * 128 + x + 1); }

std::vector<uint16_t> sheet(int w, int h) {
    std::vector<uint16_t> px(size_t(w) * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) px[size_t(y) * w + x] = sheetPixel(x, y);
    return px;
}

// The game's font: cells of 8 x 9 on a 128 x 54 sheet.
Font& gameFont() {
    static Font* font = new Font(fixtures::writePicture("font.png", 128, 54, sheet(128, 54)).c_str(),
                                 &fixtures::testScreen(), 7, 8);
    return *font;
}

// The game keeps its font to the end; a test that makes its own frees it.
void release(Font& font) {
    delete[] font.image->pixels;
    delete font.image;
}

// Glyph (gc, gr) of a font drawn with its cell's top-left at (x, y).
std::vector<Pixel> cell(const Font& font, int x, int y, int gc, int gr) {
    std::vector<Pixel> out;
    const int cx = (font.glyphWidth + 1) * gc, cy = (font.glyphHeight + 1) * gr;
    for (int j = 1; j < font.glyphWidth; j++)
        for (int k = 1; k <= font.glyphHeight; k++) out.push_back({x + j, y + k, sheetPixel(cx + j, cy + k)});
    return out;
}

// Every pixel a text writes on the 320 x 240 screen at 16-bit (x, y).
void textPixels(const Font& font, uint16_t x, uint16_t y, const char* text, std::vector<Pixel>& out) {
    for (size_t n = 0; text[n]; n++) {
        const unsigned ch = static_cast<unsigned char>(text[n]);
        const int g = ch >= 32 && ch <= 122 ? int(ch) - 32 : 0;
        for (Pixel p : cell(font, 0, 0, g % 16, g / 16)) {
            const uint16_t sx = uint16_t(x + n * font.glyphWidth + p.x), sy = uint16_t(y + p.y);
            if (sx > 0 && sx < 320 && sy > 0 && sy < 240) out.push_back({sx, sy, p.value});
        }
    }
}

TEST(Font, CapitalAComesFromItsCellWithoutTheCellBorders) {
    GuardedScreen guarded;
    gameFont().drawText(10, 10, &guarded.screen, "A");
    // Sheet columns 9..14 and rows 19..26 onto screen columns 11..16, rows 11..18.
    std::vector<Pixel> written;
    for (int sx = 11; sx <= 16; sx++)
        for (int sy = 11; sy <= 18; sy++) written.push_back({sx, sy, sheetPixel(sx - 2, sy + 8)});
    EXPECT_TRUE(guarded.takeExactly(written));
}

TEST(Font, EachByteShowsItsGridCellAndAnyOtherByteTheBlank) {
    const struct {
        const char* text;
        int gc, gr;
    } cases[] = {
        {" ", 0, 0}, {"!", 1, 0}, {"/", 15, 0}, {"0", 0, 1}, {"A", 1, 2},    {"P", 0, 3},
        {"`", 0, 4}, {"p", 0, 5}, {"z", 10, 5}, {"{", 0, 0}, {"~", 0, 0},    {"\t", 0, 0},
        {"\x1f", 0, 0}, {"\x7f", 0, 0}, {"\x80", 0, 0}, {"\xff", 0, 0},
    };
    GuardedScreen guarded;
    for (const auto& c : cases) {
        gameFont().drawText(10, 10, &guarded.screen, c.text);
        EXPECT_TRUE(guarded.takeExactly(cell(gameFont(), 10, 10, c.gc, c.gr))) << int(uint8_t(c.text[0]));
    }
}

TEST(Font, CellSizeFollowsTheGlyphSize) {
    // Cells of 6 x 7 on a 96 x 42 sheet: "A" is grid column 1, row 2.
    Font small(fixtures::writePicture("small-font.png", 96, 42, sheet(96, 42)).c_str(), &fixtures::testScreen(), 5, 6);
    GuardedScreen guarded;
    small.drawText(10, 10, &guarded.screen, "A!");
    std::vector<Pixel> written = cell(small, 10, 10, 1, 2);
    for (Pixel p : cell(small, 15, 10, 1, 0)) written.push_back(p);
    EXPECT_TRUE(guarded.takeExactly(written));
    EXPECT_EQ(sheetPixel(7, 15), written.front().value);
    release(small);
}

TEST(Font, CharactersAdvanceByTheGlyphWidthLeavingAGap) {
    GuardedScreen guarded;
    gameFont().drawText(10, 10, &guarded.screen, "Az");
    std::vector<Pixel> written = cell(gameFont(), 10, 10, 1, 2);
    for (Pixel p : cell(gameFont(), 17, 10, 10, 5)) written.push_back(p);
    EXPECT_TRUE(guarded.takeExactly(written));  // so nothing in column 17

    gameFont().drawText(10, 10, &guarded.screen, "");
    EXPECT_TRUE(guarded.clean());
}

TEST(Font, ZeroInTheSheetLeavesTheScreenAlone) {
    std::vector<uint16_t> px = sheet(128, 54);
    // Holes in the "A" cell at its first and last drawn pixel.
    px[19 * 128 + 9] = 0;
    px[26 * 128 + 14] = 0;
    Font holes(fixtures::writePicture("holes.png", 128, 54, px).c_str(), &fixtures::testScreen(), 7, 8);
    GuardedScreen guarded;
    guarded.at(11, 11) = 0x5555;
    guarded.at(16, 18) = 0x5555;
    holes.drawText(10, 10, &guarded.screen, "A");
    EXPECT_EQ(guarded.at(11, 11), 0x5555);
    EXPECT_EQ(guarded.at(16, 18), 0x5555);
    EXPECT_EQ(guarded.at(12, 11), sheetPixel(10, 19));
    release(holes);
}

TEST(Font, LongTextIsCutAtTheRightEdge) {
    // Fifty characters from x = 10 would reach column 359.
    const std::string text(50, 'A');
    GuardedScreen guarded;
    gameFont().drawText(10, 100, &guarded.screen, text.c_str());
    std::vector<Pixel> written;
    textPixels(gameFont(), 10, 100, text.c_str(), written);
    ASSERT_EQ(written.size(), 44u * 48 + 8);  // 44 whole glyphs and one column of the 45th
    EXPECT_TRUE(guarded.takeExactly(written));
}

TEST(Font, TextIsCutAtEveryEdgeAndNeverTouchesColumnOrRowZero) {
    GuardedScreen guarded;
    const auto expect = [](uint16_t x, uint16_t y, std::vector<Pixel>& out) { textPixels(gameFont(), x, y, "Az", out); };
    const auto draw = [&](uint16_t x, uint16_t y) { gameFont().drawText(x, y, &guarded.screen, "Az"); };
    // 65535 is -1: the first glyph row or column would land on row or column 0.
    const std::vector<uint16_t> fixed = {32768, 65527, 65528, 65534, 65535, 0, 1,   120,
                                         231,   232,   238,   239,   240,   305, 306, 319};
    EXPECT_TRUE(guarded.sweep(fixed, draw, expect));
}

TEST(FontDeathTest, SheetTooSmallForItsCellsIsRefused) {
    fixtures::testScreen();
    const struct {
        const char* name;
        int w, h;
        uint16_t glyphWidth, glyphHeight;
        const char* size;
    } cases[] = {
        {"narrow.png", 127, 54, 7, 8, "127x54"},
        {"short.png", 128, 53, 7, 8, "128x53"},
        {"small-narrow.png", 95, 42, 5, 6, "95x42"},
    };
    for (const auto& c : cases) {
        const std::string path = fixtures::writePicture(c.name, c.w, c.h, sheet(c.w, c.h));
        const std::string any = fixtures::lineChar + "*";
        const std::string oneLine = "^" + any + c.name + any + c.size + any + "\n$";
        EXPECT_EXIT(Font(path.c_str(), &fixtures::testScreen(), c.glyphWidth, c.glyphHeight),
                    ::testing::ExitedWithCode(1), oneLine);
    }
}

}  // namespace
