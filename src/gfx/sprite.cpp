#include "gfx/sprite.h"

#include "gfx/tables.h"

#include <algorithm>

Sprite::Sprite(Image* img, uint16_t frames)
    : screen(img->screen),
      image(img),
      frameCount(frames),
      currentFrame(0),
      frameWidth(frames ? uint16_t(img->width / frames) : uint16_t(0)),  // no frames: nothing to show
      colourHeight(uint16_t(img->height >> 1)) {}

void Sprite::nextFrame() {
    currentFrame++;
    if (currentFrame == frameCount) currentFrame = 0;
}

// Mask weights: 256a/63 for the sprite and 256(64-a)/63 for what lies beneath.
// The pair sums to 259 or 260, never more, so no channel can overflow.
static constexpr int spriteWeight(int a) { return 256 * a / 63; }
static constexpr int screenWeight(int a) { return 256 * (64 - a) / 63; }

void Sprite::draw(int16_t x, int16_t y) {
    const int W = image->width;
    const uint16_t* P = image->pixels;
    const int s0 = frameWidth * currentFrame;
    // A frame number stored from outside beyond the strip would read past the picture.
    if (s0 + frameWidth > W) return;

    // Visit only the part of the frame on the screen: columns up to the fixed
    // 320 of the row tables, rows up to the screen's height.
    const int j0 = std::max(0, -x), j1 = std::min<int>(frameWidth, 320 - x);
    const int i0 = std::max(0, -y), i1 = std::min<int>(colourHeight, screen->height - y);

    for (int i = i0; i < i1; i++) {
        const uint16_t* colour = P + W * i + s0;
        const uint16_t* mask = P + W * (i + colourHeight) + s0;
        uint16_t* row = screen->pixels + rowOffset320[y + i];
        for (int j = j0; j < j1; j++) {
            const int a = (mask[j] >> 5) & 0x3F;
            if (a > 55) {
                row[x + j] = colour[j];
            } else if (a > 1) {
                const unsigned ws = spriteWeight(a), wd = screenWeight(a);
                const unsigned s = colour[j], d = row[x + j];
                const unsigned r = ((d >> 11) * wd + (s >> 11) * ws) >> 8;
                const unsigned g = (((d >> 5) & 63) * wd + ((s >> 5) & 63) * ws) >> 8;
                const unsigned b = ((d & 31) * wd + (s & 31) * ws) >> 8;
                row[x + j] = uint16_t(r << 11 | g << 5 | b);
            }
        }
    }
}
