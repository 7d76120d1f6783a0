// Sprites: frames of a strip, the opacity blend of the mask, and clipping.
#include "gfx/sprite.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using fixtures::GuardedScreen;
using fixtures::handImage;

// Packs the arguments with no masking: red into bits 11 to 15, green into 5 to 10 and blue into 0
// to 4. So a red or blue above 31, or a green above 63, spills into the next field.
constexpr uint16_t rgb(unsigned r, unsigned g, unsigned b) { return uint16_t(r << 11 | g << 5 | b); }

TEST(Sprite, FramesSplitTheStripAndTheHeightIntoColourAndMask) {
    // Each case expects frameWidth = width / frames and colourHeight = height / 2, both truncated.
    // For example, 100 / 3 gives 33 and 41 / 2 gives 20, and the one-row 7 by 1 image leaves a
    // colour height of 0.
    const struct {
        uint16_t width, height, frames, frameWidth, colourHeight;
    } cases[] = {{100, 41, 3, 33, 20}, {8, 6, 1, 8, 3}, {7, 1, 2, 3, 0}, {12, 10, 4, 3, 5}};
    for (const auto& c : cases) {
        // The pixels are left at zero because only the size handed to handImage is checked.
        std::vector<uint16_t> px(size_t(c.width) * c.height);
        Image image = handImage(&fixtures::testScreen(), c.width, c.height, px);
        Sprite sprite(&image, c.frames);
        EXPECT_EQ(sprite.image, &image);
        EXPECT_EQ(sprite.frameCount, c.frames);
        EXPECT_EQ(sprite.frameWidth, c.frameWidth) << c.width << " / " << c.frames;
        EXPECT_EQ(sprite.colourHeight, c.colourHeight) << c.height;
    }
}

// The table shows that a green of 56 or more already draws the colour as is, a green of 1 or 0
// leaves the screen untouched, and the values in between mix the two. At 32 the mix is half, so
// white over black gives rgb(15, 31, 15).
TEST(Sprite, MaskGreenBlendsTheColourOverTheScreen) {
    constexpr uint16_t white = 0xFFFF, black = 0;
    const struct {
        unsigned a;
        uint16_t colour, under, result;
    } cases[] = {
        {63, rgb(1, 2, 3), white, rgb(1, 2, 3)},
        {56, white, black, white},
        {56, black, white, black},
        {56, white, white, white},
        // wS = 223, wD = 36
        {55, white, black, rgb(27, 54, 27)},
        {55, black, white, rgb(4, 8, 4)},
        {55, white, white, white},
        // wS = wD = 130
        {32, white, black, rgb(15, 31, 15)},
        {32, black, white, rgb(15, 31, 15)},
        {32, white, white, white},
        {32, rgb(31, 0, 0), rgb(0, 0, 31), rgb(15, 0, 15)},
        // wS = 8, wD = 251
        {2, white, black, rgb(0, 1, 0)},
        {2, black, white, rgb(30, 61, 30)},
        {2, white, white, white},
        {1, white, black, black},
        {1, black, white, white},
        {0, white, black, black},
        {0, black, white, white},
    };
    // One guarded screen serves every case: each case writes only (100, 50).
    GuardedScreen guarded;
    for (const auto& c : cases) {
        // Only the mask's green counts: its red and blue are full.
        std::vector<uint16_t> px = {c.colour, rgb(31, c.a, 31)};
        // One pixel wide and two high: by the 2 / 2 rule row 0 is the colour and row 1 the mask.
        Image image = handImage(&guarded.screen, 1, 2, px);
        Sprite sprite(&image, 1);
        guarded.at(100, 50) = c.under;
        sprite.draw(guarded.screen, 0, 100, 50);
        EXPECT_EQ(guarded.at(100, 50), c.result) << "a " << c.a << " colour " << c.colour << " under " << c.under;
        // Putting the target pixel back to 0 lets clean() judge the rest of the screen, so a draw
        // that strays past (100, 50) fails here.
        guarded.at(100, 50) = 0;
        EXPECT_TRUE(guarded.clean());
    }
}

// A strip of three frames 4 wide and 3 high, with a spare column on the right
// and a spare row at the bottom that are never shown.
struct StripTest : ::testing::Test {
    // W = 3 frames × 4 + 1 spare column and H = 2 × 3 + 1 spare row, so Sprite computes 13 / 3 = 4
    // and 7 / 2 = 3.
    static constexpr int W = 13, H = 7, frameW = 4, frameH = 3;
    // Members are built in declaration order, so px and guarded must stay above image, which is
    // built from both.
    std::vector<uint16_t> px = std::vector<uint16_t>(W * H);
    GuardedScreen guarded;
    Image image = handImage(&guarded.screen, W, H, px);

    // Rows 0 to 2 hold the colours, rows 3 to 5 a mask with green 63 (fully opaque), and row 6 is
    // the unused bottom row.
    void SetUp() override {
        for (int y = 0; y < frameH; y++)
            for (int x = 0; x < W; x++) {
                px[y * W + x] = colourAt(x, y);
                px[(y + frameH) * W + x] = rgb(0, 63, 0);
            }
        for (int x = 0; x < W; x++) px[(H - 1) * W + x] = 0xFFFF;
    }
    // Distinct for every shown pixel: 37 × x reaches at most 444, under the 1000 step per row. A
    // wrong source column or row therefore shows up as a wrong value.
    static uint16_t colourAt(int x, int y) { return uint16_t(0x0801 + 37 * x + 1000 * y); }
};

TEST_F(StripTest, DrawsTheFrameWithItsOwnMask) {
    const Sprite sprite(&image, 3);
    // Frame 1 has one hole; frames 0 and 2 are solid.
    px[(1 + frameH) * W + 6] = 0;
    sprite.draw(guarded.screen, 1, 50, 60);
    std::vector<GuardedScreen::Pixel> written;
    // The hole at strip column 6 is column 2 of frame 1 (6 - 4), so (52, 61) is left out of the
    // expected writes.
    for (int i = 0; i < frameH; i++)
        for (int j = 0; j < frameW; j++)
            if (!(i == 1 && j == 2)) written.push_back({50 + j, 60 + i, colourAt(4 + j, i)});
    EXPECT_TRUE(guarded.takeExactly(written));

    // Frame 2 reads strip columns 8 to 11; column 12 is never copied.
    sprite.draw(guarded.screen, 2, 0, 0);
    written.clear();
    for (int i = 0; i < frameH; i++)
        for (int j = 0; j < frameW; j++) written.push_back({j, i, colourAt(8 + j, i)});
    EXPECT_TRUE(guarded.takeExactly(written));
}

TEST_F(StripTest, FrameIsCutAtEveryEdgeOfTheScreen) {
    const Sprite sprite(&image, 3);
    // Opaque everywhere, so every pixel that lands on the screen is written.
    const auto expect = [](uint16_t x, uint16_t y, std::vector<GuardedScreen::Pixel>& out) {
        for (int i = 0; i < frameH; i++)
            for (int j = 0; j < frameW; j++) {
                // int16_t brings a value such as uint16_t(-3) back to -3, so pixels left of or
                // above the screen are dropped instead of read as large positives.
                const int sx = int16_t(x) + j, sy = int16_t(y) + i;
                // On a 320 by 240 screen, x = 318 keeps only columns 318 and 319 of the frame.
                if (sx >= 0 && sx < 320 && sy >= 0 && sy < 240) out.push_back({sx, sy, colourAt(8 + j, i)});
            }
    };
    const auto draw = [&](uint16_t x, uint16_t y) { sprite.draw(guarded.screen, 2, int16_t(x), int16_t(y)); };
    // Every x and y of the 16-bit range, against the edges and far beyond them.
    const std::vector<uint16_t> fixed = {uint16_t(-32768), uint16_t(-3), uint16_t(-2), 0, 1, 120, 236, 237, 238,
                                         239, 240, 317, 318, 319, 320, 32767};
    EXPECT_TRUE(guarded.sweep(fixed, draw, expect));
}

// Frame 3 is one past the last of three, and 65535 is far past it; neither may write anything.
TEST_F(StripTest, FrameNumberPastTheStripDrawsNothing) {
    const Sprite sprite(&image, 3);
    sprite.draw(guarded.screen, 3, 10, 10);
    sprite.draw(guarded.screen, 65535, 10, 10);
    EXPECT_TRUE(guarded.clean());
}

}  // namespace
