// The title: SNOWTREK in chunky ice letters with snow lying on every top edge,
// icicles underneath, a thick dark ring and a soft shadow. Shown at (1, 10) above
// the story text, so it stays within 318 x 85.
#include "artgen.h"

#include <cmath>

namespace {

constexpr int W = 318, H = 85;
constexpr int cellW = 7, cellH = 8, gap = 3, top = 12;

const char* const letters[8][7] = {
    {".####", "#....", "#....", ".###.", "....#", "....#", "####."},  // S
    {"#...#", "##..#", "#.#.#", "#.#.#", "#..##", "#...#", "#...#"},  // N
    {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},  // O
    {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"},  // W
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."},  // T
    {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"},  // R
    {"#####", "#....", "#....", "####.", "#....", "#....", "#####"},  // E
    {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"},  // K
};

struct Mask {
    std::vector<uint8_t> m = std::vector<uint8_t>(W * H, 0);
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < W && y < H && m[y * W + x]; }
    void set(int x, int y) {
        if (x >= 0 && y >= 0 && x < W && y < H) m[y * W + x] = 1;
    }
};

// The letters as rounded blocks: a block's outer corner is cut round where
// neither neighbour continues the stroke.
Mask letterShapes() {
    Mask M;
    const int width = 8 * 5 * cellW + 7 * gap, left = (W - width) / 2;
    for (int l = 0; l < 8; l++)
        for (int r = 0; r < 7; r++)
            for (int k = 0; k < 5; k++) {
                if (letters[l][r][k] != '#') continue;
                auto on = [&](int rr, int kk) {
                    return rr >= 0 && rr < 7 && kk >= 0 && kk < 5 && letters[l][rr][kk] == '#';
                };
                const int x0 = left + l * (5 * cellW + gap) + k * cellW, y0 = top + r * cellH;
                for (int y = 0; y < cellH; y++)
                    for (int x = 0; x < cellW; x++) {
                        int sx = x < cellW / 2 ? -1 : 1, sy = y < cellH / 2 ? -1 : 1;
                        bool open = !on(r, k + sx) && !on(r + sy, k) && !on(r + sy, k + sx);
                        float cxr = sx < 0 ? 3.5f : cellW - 3.5f, cyr = sy < 0 ? 3.5f : cellH - 3.5f;
                        float dx = (x + 0.5f - cxr) * sx, dy = (y + 0.5f - cyr) * sy;
                        if (open && dx > 0 && dy > 0 && dx * dx + dy * dy > 3.5f * 3.5f) continue;
                        M.set(x0 + x, y0 + y);
                    }
            }
    return M;
}

}  // namespace

Picture makeLogo() {
    const Mask letterMask = letterShapes();
    Mask snow, ice, all = letterMask;
    // Snow caps: a wavy pillow on each top edge, a little above and below it.
    for (int x = 0; x < W; x++)
        for (int y = 1; y < H; y++) {
            if (!letterMask.at(x, y) || letterMask.at(x, y - 1)) continue;
            int above = 2 + int(1.5f + 1.5f * std::sin(x * 0.45f) * std::sin(x * 0.13f + 1));
            int below = 3 + int(1.5f + 1.5f * std::sin(x * 0.3f + 2));
            for (int d = -above; d < below; d++)
                if (d < 0 || letterMask.at(x, y + d)) snow.set(x, y + d), all.set(x, y + d);
        }
    // Icicles under bottom edges, every few columns.
    for (int x = 2; x < W; x += 1)
        for (int y = 0; y < H - 1; y++) {
            if (!letterMask.at(x, y) || letterMask.at(x, y + 1) || letterMask.at(x - 2, y + 1)) continue;
            if ((x * 7 + y) % 9 != 0) continue;
            int len = 3 + (x * 13) % 6;
            for (int d = 1; d <= len; d++) {
                int half = d < len * 0.4f ? 1 : 0;
                for (int dx = -half; dx <= half; dx++) ice.set(x + dx, y + d), all.set(x + dx, y + d);
            }
        }

    Canvas c(W, H);
    // A soft shadow down and right, then a dark ring two pixels thick.
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            if (all.at(x - 4, y - 4) || all.at(x - 3, y - 3)) c.set(x, y, rgb(10, 10, 40), 34);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            if (all.at(x, y)) continue;
            for (int dy = -2; dy <= 2; dy++)
                for (int dx = -2; dx <= 2; dx++)
                    if (dx * dx + dy * dy <= 5 && all.at(x + dx, y + dy)) c.set(x, y, inkDark);
        }
    // Ice: bright at the top, deep blue below, with a bevel lit from the top left.
    const float lo = top, hi = top + 7 * cellH;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            if (letterMask.at(x, y)) {
                float t = (y - lo) / (hi - lo);
                float r = 200 - 170 * t, g = 236 - 130 * t, b = 255 - 30 * t;
                uint16_t col = rgbDither(r, g, b, x, y);
                if (!letterMask.at(x - 1, y) || !letterMask.at(x - 2, y)) col = mix(col, rgb(255, 255, 255), 0.6f);
                if (!letterMask.at(x + 1, y) || !letterMask.at(x, y + 1)) col = mix(col, rgb(16, 40, 130), 0.5f);
                c.set(x, y, col);
            }
            if (ice.at(x, y)) c.set(x, y, ice.at(x - 1, y) ? rgb(150, 210, 255) : rgb(235, 248, 255));
            if (snow.at(x, y)) c.set(x, y, snow.at(x, y + 1) ? rgb(255, 255, 255) : rgb(190, 208, 240));
        }
    // A few sparkles in the air.
    const int sparkles[][2] = {{6, 6}, {98, 4}, {176, 78}, {226, 5}, {311, 70}, {140, 3}, {60, 79}, {280, 2}};
    for (const auto& s : sparkles) {
        c.set(s[0], s[1], rgb(255, 255, 255));
        for (int d = 1; d <= 2; d++) {
            uint16_t col = d == 1 ? rgb(255, 240, 160) : rgb(200, 180, 120);
            c.set(s[0] - d, s[1], col), c.set(s[0] + d, s[1], col), c.set(s[0], s[1] - d, col), c.set(s[0], s[1] + d, col);
        }
    }
    Picture p("logo.png");
    p.pixels = packStrip({c}, p.w, p.h);
    return p;
}
