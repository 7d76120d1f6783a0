#include "gfx/sprite.h"

#include "gfx/pixels.h"
#include "gfx/tables.h"

#include <algorithm>

// The opacity a is the mask's green, bits 5..10. It is above 55 exactly when its
// top three bits (mask bits 8..10) are all set, and at most 1 exactly when its top
// five (mask bits 6..10) are all clear: both tests work on four masks at once.
constexpr uint16_t solidBits = 0x0700, clearBits = 0x07C0;
constexpr uint64_t fourTimes(uint16_t bits) { return bits * 0x0001000100010001ull; }

Sprite::Sprite(const Image* img, uint16_t frames)
    : image(img),
      frameCount(frames),
      frameWidth(frames ? uint16_t(img->width / frames) : uint16_t(0)),  // no frames: nothing to show
      colourHeight(uint16_t(img->height >> 1)) {
    const int W = image->width;
    for (int s0 = 0; frameWidth && s0 + frameWidth <= W; s0 += frameWidth) {
        Box box{frameWidth, colourHeight, 0, 0};
        for (int i = 0; i < colourHeight; i++)
            for (int j = 0; j < frameWidth; j++) {
                if ((image->pixels[W * (i + colourHeight) + s0 + j] & clearBits) == 0) continue;
                box = {std::min(box.left, uint16_t(j)), std::min(box.top, uint16_t(i)),
                       std::max(box.right, uint16_t(j + 1)), std::max(box.bottom, uint16_t(i + 1))};
            }
        boxes.push_back(box.right ? box : Box{});
    }
}

// Mask weights: 256a/63 for the sprite and 256(64-a)/63 for what lies beneath.
// The pair sums to 259 or 260, never more, so no channel can overflow.
static constexpr int spriteWeight(int a) { return 256 * a / 63; }
static constexpr int screenWeight(int a) { return 256 * (64 - a) / 63; }

// Only the soft edges of a figure blend: a few dozen pixels a frame, kept out of
// the loops over the rest.
[[gnu::noinline]] static void blendPixel(uint16_t& out, uint16_t colour, uint16_t mask) {
    const int a = (mask >> 5) & 0x3F;
    const unsigned ws = spriteWeight(a), wd = screenWeight(a);
    const unsigned s = colour, d = out;
    const unsigned r = ((d >> 11) * wd + (s >> 11) * ws) >> 8;
    const unsigned g = (((d >> 5) & 63) * wd + ((s >> 5) & 63) * ws) >> 8;
    const unsigned b = ((d & 31) * wd + (s & 31) * ws) >> 8;
    out = uint16_t(r << 11 | g << 5 | b);
}

static inline void drawPixel(uint16_t& out, uint16_t colour, uint16_t mask) {
    if ((mask & clearBits) == 0) return;
    if ((mask & solidBits) == solidBits)
        out = colour;
    else
        blendPixel(out, colour, mask);
}

// A ghost's pixel: half as opaque as the figure's own. A solid pixel is the
// average of the two colours; a soft edge blends at half its opacity.
static inline void drawFaintPixel(uint16_t& out, uint16_t colour, uint16_t mask) {
    if ((mask & clearBits) == 0) return;
    if ((mask & solidBits) == solidBits)
        out = averagePixel(out, colour);
    else
        blendPixel(out, colour, uint16_t((mask >> 1) & 0x03E0));  // green's bits 6..10 to 5..9, red's low bit dropped
}

// Visits the part of `frame` on the screen that has anything to draw, a row at
// a time: the row's colours, its mask, the screen row under it, the frame's
// left edge on it and the columns [j0, j1) of the frame to draw. Columns stop
// at the fixed 320 of the row tables, rows at the screen's height.
template <typename DrawRow>
static void eachRow(const Sprite& s, Screen& target, uint16_t frame, int16_t x, int16_t y, DrawRow drawRow) {
    const int W = s.image->width;
    const uint16_t* P = s.image->pixels;
    const int s0 = s.frameWidth * frame;
    if (frame >= s.boxes.size()) return;  // beyond the strip: it would read past the picture
    const Sprite::Box& box = s.boxes[frame];
    const int j0 = std::max<int>(box.left, -x), j1 = std::min<int>(box.right, 320 - x);
    const int i0 = std::max<int>(box.top, -y), i1 = std::min<int>(box.bottom, target.height - y);
    for (int i = i0; i < i1; i++)
        drawRow(P + W * i + s0, P + W * (i + s.colourHeight) + s0, target.pixels + rowOffset320[y + i], x, j0, j1);
}

void Sprite::draw(Screen& target, uint16_t frame, int16_t x, int16_t y) const {
    eachRow(*this, target, frame, x, y, [](const uint16_t* colour, const uint16_t* mask, uint16_t* row, int x, int j, int j1) {
        // Figures are mostly wide clear margins and solid middles: settle those
        // four pixels at a time and blend only along the soft edges.
        for (; j + 4 <= j1; j += 4) {
            const uint64_t four = fourPixels(mask + j);
            if ((four & fourTimes(clearBits)) == 0) continue;
            if ((~four & fourTimes(solidBits)) == 0) {
                copyFour(row + x + j, colour + j);
                continue;
            }
            for (int k = j; k < j + 4; k++) drawPixel(row[x + k], colour[k], mask[k]);
        }
        for (; j < j1; j++) drawPixel(row[x + j], colour[j], mask[j]);
    });
}

void Sprite::drawFaint(Screen& target, uint16_t frame, int16_t x, int16_t y) const {
    eachRow(*this, target, frame, x, y, [](const uint16_t* colour, const uint16_t* mask, uint16_t* row, int x, int j, int j1) {
        for (; j + 4 <= j1; j += 4) {
            const uint64_t four = fourPixels(mask + j);
            if ((four & fourTimes(clearBits)) == 0) continue;
            if ((~four & fourTimes(solidBits)) == 0) {
                averageFour(row + x + j, colour + j);
                continue;
            }
            for (int k = j; k < j + 4; k++) drawFaintPixel(row[x + k], colour[k], mask[k]);
        }
        for (; j < j1; j++) drawFaintPixel(row[x + j], colour[j], mask[j]);
    });
}
