// Sprite drawing and Image::drawRows against plain versions of their rules
// written here: one pixel at a time, no groups, no skipping. Both draw the same
// random strips and pictures (seeded, so a failure repeats) onto screens that
// start alike, and must leave them alike.
#include "fixtures.h"
#include "gfx/sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

struct Blit : ::testing::Test {
    fixtures::GuardedScreen guarded;
    std::vector<uint16_t> expected = std::vector<uint16_t>(320 * 240);
    std::mt19937 random{1206};

    int between(int low, int high) { return low + int(random() % unsigned(high - low + 1)); }

    // Both screens start with the same random picture; each draw then goes over
    // what the ones before it left, alike on both as long as they agree.
    void SetUp() override {
        for (uint16_t& p : expected) p = uint16_t(random());
        std::copy(expected.begin(), expected.end(), guarded.screen.pixels);
    }

    // The sprite rule: columns outside 0..319 skipped (and rows outside 0..239),
    // opacity from the mask's green, copied above 55, skipped at 1 and below,
    // mixed in between with weights 256a/63 and 256(64-a)/63. Faint (a ghost):
    // above 55 each channel the mean of the two rounded down, in between mixed
    // at half the opacity.
    void referenceSprite(const Image& image, int frames, int frame, int x, int y, bool faint = false) {
        const int W = image.width, frameWidth = W / frames, colourHeight = image.height >> 1;
        const uint16_t* P = image.pixels;
        for (int i = 0; i < colourHeight; i++)
            for (int j = 0; j < frameWidth; j++) {
                const int sx = x + j, sy = y + i, c = frameWidth * frame + j;
                if (sx < 0 || sx >= 320 || sy < 0 || sy >= 240) continue;
                const int a = (P[W * (i + colourHeight) + c] >> 5) & 0x3F;
                uint16_t& d = expected[320 * sy + sx];
                const uint16_t s = P[W * i + c];
                if (a > 55 && faint) {
                    d = uint16_t(((d >> 11) + (s >> 11)) / 2 << 11 | (((d >> 5) & 63) + ((s >> 5) & 63)) / 2 << 5 |
                                 ((d & 31) + (s & 31)) / 2);
                } else if (a > 55) {
                    d = s;
                } else if (a > 1) {
                    const int o = faint ? a / 2 : a;
                    const int wS = 256 * o / 63, wD = 256 * (64 - o) / 63;
                    const int red = ((d >> 11) * wD + (s >> 11) * wS) >> 8;
                    const int green = (((d >> 5) & 63) * wD + ((s >> 5) & 63) * wS) >> 8;
                    const int blue = ((d & 31) * wD + (s & 31) * wS) >> 8;
                    d = uint16_t(red << 11 | green << 5 | blue);
                }
            }
    }

    // The drawRows rule: one running index from firstRow × width, moving on by one
    // for every pixel of the rectangle, across the picture's row ends.
    void referenceRows(const Image& image, int firstRow, int rowCount) {
        if (rowCount == 0) return;
        int n = firstRow * image.width;
        for (int y = image.top; y < image.top + rowCount; y++)
            for (int x = image.left; x < image.right; x++) expected[320 * y + x] = image.pixels[n++];
    }
};

// Opacity runs of random lengths: clear (0, 1), solid (56..63), soft (2..55) or
// anything, so that runs of four meet every mixture; the mask's red and blue are
// noise that must not count.
TEST_F(Blit, SpritesAndTheirGhostsMatchTheRules) {
    long soft = 0;
    for (int n = 0; n < 4000; n++) {
        const int frames = between(1, 4), frameWidth = between(1, 24), colourHeight = between(1, 12);
        const int W = frames * frameWidth + between(0, frames - 1), H = 2 * colourHeight + between(0, 1);
        std::vector<uint16_t> px(size_t(W) * H);
        for (uint16_t& p : px) p = uint16_t(random());
        for (int i = 0; i < colourHeight; i++)
            for (int j = 0; j < W;) {
                const int kind = between(0, 3), run = between(1, 8);
                for (int k = 0; k < run && j < W; k++, j++) {
                    const int a = kind == 0 ? between(0, 1) : kind == 1 ? between(56, 63)
                                  : kind == 2 ? between(2, 55) : between(0, 63);
                    uint16_t& m = px[size_t(W) * (i + colourHeight) + j];
                    m = uint16_t((m & 0xF81F) | a << 5);
                    soft += a >= 2 && a <= 55;
                }
            }
        Image image = fixtures::handImage(&guarded.screen, uint16_t(W), uint16_t(H), px);
        Sprite sprite(&image, uint16_t(frames));
        const uint16_t frame = uint16_t(between(0, frames - 1));
        // Mostly on the screen, often over an edge.
        const int x = between(0, 4) ? between(-frameWidth - 3, 322) : between(-3, 3);
        const int y = between(0, 4) ? between(-colourHeight - 3, 242) : between(-3, 3);

        const bool faint = n % 3 == 0;
        if (faint)
            sprite.drawFaint(guarded.screen, frame, int16_t(x), int16_t(y));
        else
            sprite.draw(guarded.screen, frame, int16_t(x), int16_t(y));
        referenceSprite(image, frames, frame, x, y, faint);
        const std::string diff = guarded.firstDifference(expected.data());
        if (!diff.empty())
            FAIL() << (faint ? "faint " : "") << "strip " << n << ": " << W << " x " << H << ", " << frames << " frames, frame "
                   << frame << " at " << x << "," << y << "; first difference at " << diff;
    }
    EXPECT_TRUE(guarded.guardsClean());
    EXPECT_GT(soft, 100000);
}

TEST_F(Blit, DrawRowsMatchesTheRules) {
    for (int n = 0; n < 4000; n++) {
        const int width = between(1, 40), height = between(1, 30);
        std::vector<uint16_t> px(size_t(width) * height);
        for (uint16_t& p : px) p = uint16_t(random());
        Image image = fixtures::handImage(&guarded.screen, uint16_t(width), uint16_t(height), px);
        // A rectangle on the screen as wide as the picture or narrower, rows taken
        // from anywhere in it as long as the reads stay inside.
        image.left = uint16_t(between(0, 319));
        image.right = uint16_t(image.left + between(1, std::min(width, 320 - image.left)));
        image.top = uint16_t(between(0, 239));
        image.bottom = uint16_t(between(image.top, 240));
        const int span = image.right - image.left;
        const int firstRow = between(0, height - 1);
        const int rowsInPicture = (width * height - firstRow * width) / span;
        const int rowCount = between(0, std::min(rowsInPicture, 240 - image.top));

        image.drawRows(uint16_t(firstRow), uint16_t(rowCount));
        referenceRows(image, firstRow, rowCount);
        const std::string diff = guarded.firstDifference(expected.data());
        if (!diff.empty())
            FAIL() << "picture " << n << ": " << width << " x " << height << " into " << image.left << ".."
                   << image.right << " from row " << image.top << ", rows " << firstRow << " + " << rowCount
                   << "; first difference at " << diff;
    }
    EXPECT_TRUE(guarded.guardsClean());
}

}  // namespace
