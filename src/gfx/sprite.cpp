#include "gfx/sprite.h"

#include "gfx/tables.h"

Sprite::Sprite(Image* img, uint16_t frames)
    : screen(img->screen),
      image(img),
      frameCount(frames),
      currentFrame(0),
      frameWidth(uint16_t(img->width / frames)),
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

    // Clip the frame to the screen once, then run the rows without tests.
    int j0 = x < 0 ? -x : 0;
    int j1 = 320 - x < frameWidth ? 320 - x : frameWidth;
    int i0 = y < 0 ? -y : 0;
    int i1 = 240 - y < colourHeight ? 240 - y : colourHeight;
    if (j0 >= j1 || i0 >= i1) return;

    for (int i = i0; i < i1; i++) {
        const uint16_t* colour = P + W * i + s0;
        const uint16_t* mask = P + W * (i + colourHeight) + s0;
        uint16_t* out = screen->pixels + rowOffset320[y + i] + x;
        for (int j = j0; j < j1; j++) {
            int a = (mask[j] >> 5) & 0x3F;
            if (a > 55) {
                out[j] = colour[j];
            } else if (a > 1) {
                int ws = spriteWeight(a), wd = screenWeight(a);
                unsigned s = colour[j], d = out[j];
                unsigned r = ((d >> 11) * wd + (s >> 11) * ws) >> 8;
                unsigned g = (((d >> 5) & 63) * wd + ((s >> 5) & 63) * ws) >> 8;
                unsigned b = ((d & 31) * wd + (s & 31) * ws) >> 8;
                out[j] = uint16_t(r << 11 | g << 5 | b);
            }
        }
    }
}
