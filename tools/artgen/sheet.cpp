/*
 * Composes one contact-sheet picture and writes it as a 565 PNG. It builds a 320x240 backdrop from
 * the three layers and the snow slope, then paints a play scene and a title scene on it. Below
 * those go every frame of every sprite strip and the glyph set over bands of that backdrop, the
 * layers with their keyed pixels checkered, the texture, and the present at eleven angles. Board
 * is the surface everything is composed on, mostly enlarged 2x into one tall sheet. drawFrame and
 * drawText follow the game's blending and glyph lookup, and PresentPainter runs a 320x240 Board
 * through the game's mesh code. Pictures are looked up by file name with map::at, which throws
 * when a name is absent.
 */
#include "sheet.h"

#include "gfx/screen.h"
#include "gfx/tables.h"
#include "mesh/mesh.h"
#include "pngwrite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A plain RGB565 picture to compose on.
struct Board {
    int w, h;
    std::vector<uint16_t> px;
    // Row-major, w * h pixels, all set to `fill`; at() does no bounds check, while put() drops
    // pixels outside.
    Board(int width, int height, uint16_t fill) : w(width), h(height), px(size_t(width) * height, fill) {}
    uint16_t& at(int x, int y) { return px[size_t(y) * w + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    void put(int x, int y, uint16_t c) {
        if (inside(x, y)) at(x, y) = c;
    }
    // Copies `src` enlarged `scale` times with its top-left at (x, y).
    void blit(const Board& src, int x, int y, int scale) {
        // Each destination pixel (u, v) samples source pixel (u / scale, v / scale), so scale 2
        // turns every source pixel into a 2x2 block; parts falling off the board are clipped by
        // put().
        for (int v = 0; v < src.h * scale; v++)
            for (int u = 0; u < src.w * scale; u++) put(x + u, y + v, src.px[size_t(v / scale) * src.w + u / scale]);
    }
};

constexpr uint16_t paper = rgb(36, 40, 58);

// A sprite frame drawn the way the game draws it: opaque above 55, skipped at
// 0 and 1, and in between blended with the game's own weights.
void drawFrame(Board& b, const Picture& strip, int frames, int frame, int x, int y) {
    // A strip holds `frames` frames side by side, with colours in its top half and, in the bottom
    // half, an alpha whose 0..63 value is the green field of the pixel at the same place.
    const int fw = strip.w / frames, fh = strip.h / 2;
    for (int i = 0; i < fh; i++)
        for (int j = 0; j < fw; j++) {
            if (!b.inside(x + j, y + i)) continue;
            const int c = fw * frame + j;
            const int a = (strip.pixels[size_t(i + fh) * strip.w + c] >> 5) & 63;
            const unsigned s = strip.pixels[size_t(i) * strip.w + c];
            uint16_t& d = b.at(x + j, y + i);
            if (a > 55) {
                d = uint16_t(s);
            } else if (a > 1) {
                // Weights out of 256: at a = 32, ws = 256 * 32 / 63 = 130 and wd = 256 * 32 / 63 =
                // 130, and each channel is blended separately before the 565 value is packed
                // again.
                const unsigned ws = 256 * a / 63, wd = 256 * (64 - a) / 63;
                const unsigned r = ((d >> 11) * wd + (s >> 11) * ws) >> 8;
                const unsigned g = (((d >> 5) & 63) * wd + ((s >> 5) & 63) * ws) >> 8;
                const unsigned bl = ((d & 31) * wd + (s & 31) * ws) >> 8;
                d = uint16_t(r << 11 | g << 5 | bl);
            }
        }
}

// Text with the game's glyph sheet: 7 pixels a character, 6 x 8 shown.
void drawText(Board& b, const Picture& font, int x, int y, const char* text) {
    for (int n = 0; text[n]; n++) {
        unsigned ch = static_cast<unsigned char>(text[n]);
        // Codes outside 32..122 fall back to glyph 0; the sheet holds 16 cells a row, each 8 wide
        // and 9 tall, so 'A' (65) is glyph 33, the cell at x 8, y 18.
        unsigned g = (ch >= 32 && ch <= 122) ? ch - 32 : 0;
        const int cx = 8 * int(g & 15), cy = 9 * int(g >> 4);
        for (int j = 1; j < 7; j++)
            for (int k = 1; k <= 8; k++) {
                uint16_t v = font.pixels[size_t(cy + k) * font.w + cx + j];
                // A zero pixel is left out, so black in the glyph sheet is transparent.
                if (v) b.put(x + 7 * n + j, y + k, v);
            }
    }
}

// The snow slope with the game's colours: the surface row per column, from the
// same three waves the game sums.
int slopeRow(int column) {
    // For columns up to 400, n is not negative, so each `% 628` keeps the angle within one turn
    // from -pi.
    const int n = 400 - column;
    return 92 + int(std::floor(5 * std::sin(-3.14159265 + (6 * n % 628) / 100.0))) +
           int(std::floor(8 * std::sin(-3.14159265 + (2 * n % 628) / 100.0))) +
           int(std::floor(7 * std::sin(-3.14159265 + (5 * n % 628) / 100.0)));
}

// The game's screen without figures: black band, the three layers at a typical
// parallax, the grey band and the snow.
Board backdrop(const std::map<std::string, const Picture*>& pics) {
    Board b(320, 240, 0);
    const Picture& l1 = *pics.at("horizon1.png");
    const Picture& l2 = *pics.at("horizon2.png");
    const Picture& l3 = *pics.at("horizon3.png");
    const int parallaxY = 160;
    // Layer 1 fills screen rows 64..127, scrolled 40 columns; its pixels are copied with no key
    // test.
    for (int i = 0; i < 64; i++)
        for (int j = 0; j < 320; j++) b.at(j, 64 + i) = l1.pixels[size_t(i) * 512 + (j + 40) % 512];
    for (int i = 0; i < 64; i++)
        for (int j = 0; j < 320; j++) {
            uint16_t p = l2.pixels[size_t(i) * 512 + (j + 100) % 512];
            // With parallaxY 160, layer 2's top lands on row 107 and layer 3's (below) on row 120,
            // inside the ranges the scenery is drawn for.
            if (p != keyMagenta) b.at(j, 160 + i - parallaxY / 3) = p;
        }
    // The grey band goes down after layer 2 and before layer 3, so the pines cover it while the
    // hills stay behind.
    for (int i = 0; i < 64; i++)
        for (int j = 0; j < 320; j++) b.at(j, 160 + i) = bandGrey;
    for (int i = 0; i < 64; i++)
        for (int j = 0; j < 320; j++) {
            uint16_t p = l3.pixels[size_t(i) * 512 + (j + 200) % 512];
            if (p != keyMagenta) b.at(j, 200 + i - parallaxY / 2) = p;
        }
    const uint16_t edge[4] = {0x7C6F, 0xA514, 0xCE59, 0xF79E};
    for (int j = 0; j < 320; j++) {
        const int h = slopeRow(j);
        // Slope row r lands on screen row 120 + r; rows from the surface h down are white and the
        // four rows above it take the edge shades in order, so edge's index always stays within
        // 0..3.
        for (int r = std::max(70, h - 4); r < 120; r++) b.at(j, 120 + r) = r >= h ? 0xFFFF : edge[r - (h - 4)];
    }
    return b;
}

// The present, drawn by the game's own transform and rasterizer on a headless
// screen: the picture under it goes in, the picture with the present comes out.
struct PresentPainter {
    Screen* screen;
    Mesh* mesh;
    // SDL is pointed at its dummy video and audio drivers so the game's Screen can be built with
    // no display; the tables are built before the mesh is loaded.
    explicit PresentPainter(const std::string& dataDir) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        buildTables();
        screen = new Screen(320, 240, 16);
        mesh = new Mesh((dataDir + "/gp2x.ase").c_str(), (dataDir + "/gp2xtex.png").c_str(), screen, 28, 52, 70);
        mesh->depth = -50;  // as in the game
    }
    ~PresentPainter() { delete mesh; }
    // The board must be exactly 320x240, as both copies move a whole screen's worth of pixels.
    void draw(Board& b, int x, int y, int pitch, int yaw) {
        std::memcpy(screen->pixels, b.px.data(), sizeof(uint16_t) * 320 * 240);
        mesh->centerX = int16_t(x), mesh->centerY = int16_t(y);
        mesh->pitch = int16_t(pitch), mesh->yaw = int16_t(yaw);
        mesh->transform();
        mesh->drawTextured();
        std::memcpy(b.px.data(), screen->pixels, sizeof(uint16_t) * 320 * 240);
    }
};

struct Strip {
    const char* name;
    int frames;
};
// Frames per strip; framesOf gives 1 for any name not listed, so the logo and font are treated as
// a single frame.
const Strip strips[] = {{"santa.png", 3}, {"deer.png", 2}, {"nose.png", 4},   {"zzzzz.png", 5},
                        {"player.png", 9}, {"skis.png", 7}, {"puff.png", 9}, {"hand.png", 5}};

int framesOf(const char* name) {
    for (const Strip& s : strips)
        if (!std::strcmp(s.name, name)) return s.frames;
    return 1;
}

// Where the game puts everything in play, for one chosen moment.
Board playScene(const Board& back, const std::map<std::string, const Picture*>& pics, PresentPainter& present) {
    Board b = back;
    // The presents go down first so the figures drawn after them sit on top.
    present.draw(b, 186, 92, 352, 300);
    present.draw(b, 230, 150, 420, 380);
    auto sprite = [&](const char* name, int frame, int x, int y) { drawFrame(b, *pics.at(name), framesOf(name), frame, x, y); };
    const Picture& font = *pics.at("font.png");
    sprite("santa.png", 0, 120, 42);
    sprite("deer.png", 0, 70, 47);
    sprite("deer.png", 0, 80, 51);
    sprite("deer.png", 0, 30, 44);
    sprite("deer.png", 0, 40, 49);
    sprite("nose.png", 2, 40, 59);
    sprite("zzzzz.png", 2, 150, 15);
    drawText(b, font, 10, 10, "score 001200   misses XX...");
    drawText(b, font, 10, 79, "Ho ho ho! Catch them!");

    const int px = 150, left = slopeRow(px), mid = slopeRow(px + 13), right = slopeRow(px + 26);
    const int py = mid + 70;
    // pct is left / right in percent: with left equal to right, 65536 * left / (256 * left) = 256,
    // and 256 * 25600 >> 16 = 100, so ski = (100 - 80) / 6 = 3, the level frame.
    const int pct = ((left * 65536) / (right * 256) * 25600) >> 16;
    const int ski = std::min(6, (pct - 80) / 6);
    const float a0 = 2.2f, a1 = a0 + 0.5f;
    // Back to front: the far mitten, the far ski, the body, the near ski, the spray, then the near
    // mitten; both mittens sit 15 pixels from the shoulders at angles half a radian apart.
    sprite("hand.png", 0, px + int(std::floor(15 * std::sin(a1 - 3.14159f))) + 8,
           py + int(std::floor(15 * std::cos(a1 - 3.14159f))) + 20);
    sprite("skis.png", ski, px - 8, py + 32);
    sprite("player.png", 0, px, py + 10);
    sprite("skis.png", ski, px - 5, py + 35);
    sprite("puff.png", 3, px - 30, py + 20);
    sprite("hand.png", 0, px + int(std::floor(15 * std::sin(a0 - 3.14159f))) + 6,
           py + int(std::floor(15 * std::cos(a0 - 3.14159f))) + 20);
    drawText(b, font, px, py, "got it!");
    return b;
}

Board titleScene(const Board& back, const std::map<std::string, const Picture*>& pics) {
    Board b = back;
    const Picture& font = *pics.at("font.png");
    const int px = 60, py = slopeRow(px + 13) + 70;
    drawFrame(b, *pics.at("skis.png"), 7, 3, px - 8, py + 32);
    drawFrame(b, *pics.at("player.png"), 9, 4, px, py + 10);
    drawFrame(b, *pics.at("skis.png"), 7, 3, px - 5, py + 35);
    drawFrame(b, *pics.at("hand.png"), 5, 0, px + 18, py + 20);
    const char* story[] = {"Santa is on his way to distribute the", "presents but has fallen asleep during",
                           "the journey to the city. You must get", "your skis, catch Santa and try to save",
                           "the precious falling presents."};
    for (int i = 0; i < 5; i++) drawText(b, font, 25, 100 + 10 * i, story[i]);
    drawText(b, font, 25, 160, "Only YOU can save Christmas!");
    // The logo is read as a one-frame strip, so its lower half holds its alpha.
    drawFrame(b, *pics.at("logo.png"), 1, 0, 1, 10);
    drawText(b, font, 100, 185, "press B to start");
    return b;
}

// A strip of the backdrop's rows from `top`, as wide as asked, wrapping round.
Board backgroundBand(const Board& back, int top, int w, int h) {
    // The band is moved to fit inside the backdrop; rows wider than 320 repeat the backdrop from
    // its left edge.
    top = std::clamp(top, 0, back.h - h);
    Board b(w, h, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) b.at(x, y) = const_cast<Board&>(back).at(x % back.w, top + y);
    return b;
}

// Keyed pixels of a layer as a checkerboard, so the transparent part shows.
Board keyedLayer(const Picture& p) {
    Board b(p.w, p.h, 0);
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++) {
            uint16_t c = p.pixels[size_t(y) * p.w + x];
            // Keyed pixels become a checker of 4x4 squares in two greys.
            b.at(x, y) = c != keyMagenta ? c : ((x / 4 + y / 4) & 1) ? rgb(96, 96, 112) : rgb(128, 128, 144);
        }
    return b;
}

}  // namespace

bool writeContactSheet(const std::string& path, const std::map<std::string, const Picture*>& pics,
                       const std::string& dataDir) {
    const Board back = backdrop(pics);
    PresentPainter present(dataDir);
    const Picture& font = *pics.at("font.png");
    // Allocated taller than needed; the height is cut to the last drawn row at the end.
    Board sheet(1312, 2840, paper);
    auto label = [&](int x, int y, const char* text) {
        // Text is drawn at 7 pixels a character on a paper-coloured strip, then enlarged 2x onto
        // the sheet.
        Board t(int(std::strlen(text)) * 7 + 2, 10, paper);
        drawText(t, font, 0, 0, text);
        sheet.blit(t, x, y, 2);
    };

    int y = 8;
    label(16, y, "in play");
    label(672, y, "title screen");
    y += 24;
    sheet.blit(playScene(back, pics, present), 16, y, 2);
    sheet.blit(titleScene(back, pics), 672, y, 2);
    y += 480 + 16;

    // Every frame of every strip over four of the game's backgrounds: night sky,
    // hills, the grey band with its pines, and snow.
    const int bandTops[4] = {64, 112, 150, 196};
    int column[2] = {y, y};
    for (const Strip& s : strips) {
        const Picture& p = *pics.at(s.name);
        const int fw = p.w / s.frames, fh = p.h / 2, cellW = fw + 4;
        // Each strip goes to the shorter of the two columns, the left one on a tie, which keeps
        // their heights close.
        const int side = column[0] <= column[1] ? 0 : 1;
        const int x0 = 16 + side * 656;
        int& cy = column[side];
        label(x0, cy, s.name);
        cy += 24;
        for (int bg = 0; bg < 4; bg++) {
            Board row = backgroundBand(back, bandTops[bg], cellW * s.frames, fh + 4);
            for (int f = 0; f < s.frames; f++) drawFrame(row, p, s.frames, f, f * cellW + 2, 2);
            sheet.blit(row, x0, cy, 2);
            cy += row.h * 2 + 4;
        }
        cy += 12;
    }
    y = std::max(column[0], column[1]) + 8;

    // The whole character set over the same four backgrounds.
    label(16, y, "font.png");
    y += 24;
    for (int bg = 0; bg < 4; bg++) {
        Board panel = backgroundBand(back, bandTops[bg] - 4, 16 * 7 + 6, 6 * 10 + 4);
        for (int r = 0; r < 6; r++) {
            char line[17] = {};
            // Six rows of 16 codes from 32; the last row stops at 122, which leaves 11 characters.
            for (int i = 0; i < 16 && 32 + 16 * r + i <= 122; i++) line[i] = char(32 + 16 * r + i);
            drawText(panel, font, 2, 1 + 10 * r, line);
        }
        sheet.blit(panel, 16 + bg * 324, y, 2);
    }
    y += (6 * 10 + 4) * 2 + 16;

    // The layers, keyed parts checkered, and the present's texture.
    const char* layers[3] = {"horizon1.png", "horizon2.png", "horizon3.png"};
    label(16, y, "horizon1.png  horizon2.png  horizon3.png");
    label(1056, y, "gp2xtex.png");
    y += 24;
    for (int i = 0; i < 3; i++) sheet.blit(keyedLayer(*pics.at(layers[i])), 16, y + i * 136, 2);
    const Picture& tex = *pics.at("gp2xtex.png");
    Board texture(256, 256, 0);
    // The texture is used as a 256x256 board at scale 1, so gp2xtex.png must hold exactly 256 *
    // 256 pixels.
    texture.px = tex.pixels;
    sheet.blit(texture, 1048, y, 1);
    y += 3 * 136 + 8;

    // The present turning, as the game draws it over the hills.
    label(16, y, "gp2x.ase with gp2xtex.png, drawn by the game's transform and rasterizer");
    y += 24;
    const int angles[][2] = {{314, 314}, {290, 330}, {250, 300}, {150, 0}, {314, 0}, {314, 157},
                             {157, 314}, {350, 380}, {400, 250}, {220, 420}, {500, 100}};
    for (int i = 0; i < 11; i++) {
        // Backdrop rows 96..239 are copied to the top of a full 320x240 board, because draw needs
        // a whole screen.
        Board view = backgroundBand(back, 96, 320, 240 - 96);
        Board screenSized(320, 240, 0);
        for (int v = 0; v < view.h; v++)
            for (int u = 0; u < 320; u++) screenSized.at(u, v) = view.at(u, v);
        // Using i % 5 keeps each centre within the screen: for i = 7 the present is centred at x
        // 140, and its 56x52 cell is cut from column 112, rows 2..53.
        present.draw(screenSized, 28 + 56 * (i % 5), 28, angles[i][0], angles[i][1]);
        Board cell(56, 52, 0);
        for (int v = 0; v < 52; v++)
            for (int u = 0; u < 56; u++) cell.at(u, v) = screenSized.at(56 * (i % 5) + u, 2 + v);
        sheet.blit(cell, 16 + i * 118, y, 2);
    }
    y += 104;

    sheet.h = std::max(y, 3 * 136) + 16;
    // The pixels are stored row by row, so shrinking the vector keeps exactly the first h rows.
    sheet.px.resize(size_t(sheet.w) * sheet.h);
    return writePng565(path, sheet.w, sheet.h, sheet.px.data());
}
