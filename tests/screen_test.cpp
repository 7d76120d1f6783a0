// The screen: its start-up failures, its record, update and the diagonal blur.
#include "fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using fixtures::testScreen;

constexpr uint16_t rgb(unsigned r, unsigned g, unsigned b) { return uint16_t(r << 11 | g << 5 | b); }

// Each start-up failure needs a process in which SDL has not been set up yet, so
// these death tests run in a freshly started copy of the test program. A user-mode
// emulator cannot start a copy of the program it runs: there the environment sets
// GTEST_DEATH_TEST_STYLE=fast, which is as good while CTest runs each test alone.
struct ScreenStartDeathTest : ::testing::Test {
    void SetUp() override {
        if (!std::getenv("GTEST_DEATH_TEST_STYLE")) GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST_F(ScreenStartDeathTest, UnknownVideoDriverStopsAtInitWithOneLine) {
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
            Screen screen(320, 240, 16);
        },
        ::testing::ExitedWithCode(1), "^Unable to init SDL: " + fixtures::lineChar + "+\n$");
}

TEST_F(ScreenStartDeathTest, UnusableModeStopsAtSetVideoWithOneLine) {
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            Screen screen(320, 240, 7);
        },
        ::testing::ExitedWithCode(1), "^Unable to set video: " + fixtures::lineChar + "+\n$");
}

TEST(Screen, IsAPacked320By240Rgb565Surface) {
    Screen& screen = testScreen();
    EXPECT_EQ(screen.width, 320);
    EXPECT_EQ(screen.height, 240);
    EXPECT_EQ(screen.pixelCount, 320 * 240);
    EXPECT_EQ(screen.format, screen.surface->format);
    EXPECT_EQ(screen.pixels, screen.surface->pixels);
    // Everything that draws addresses rows as 320 pixels with no pitch.
    EXPECT_EQ(screen.surface->pitch, 640);
    EXPECT_EQ(screen.format->BitsPerPixel, 16);
    EXPECT_EQ(screen.format->Rmask, 0xF800u);
    EXPECT_EQ(screen.format->Gmask, 0x07E0u);
    EXPECT_EQ(screen.format->Bmask, 0x001Fu);
}

TEST(Screen, UpdateShowsThePixelsWithoutTouchingThem) {
    Screen& screen = testScreen();
    for (int i = 0; i < screen.pixelCount; i++) screen.pixels[i] = uint16_t(i * 7);
    screen.update();
    for (int i = 0; i < screen.pixelCount; i++) ASSERT_EQ(screen.pixels[i], uint16_t(i * 7)) << i;
}

struct BlurTest : ::testing::Test {
    Screen& screen = testScreen();
    std::vector<uint16_t> source = std::vector<uint16_t>(320 * 240);
    std::vector<uint16_t> before;

    void SetUp() override {
        // A screen and a source with no two neighbouring pixels alike.
        for (int i = 0; i < 320 * 240; i++) {
            screen.pixels[i] = uint16_t(i * 40503u);
            source[i] = uint16_t(i * 2654435761u >> 7);
        }
        keep();
    }
    void keep() { before.assign(screen.pixels, screen.pixels + screen.pixelCount); }
    uint16_t& src(int x, int y) { return source[rowOffset320[y] + x]; }
    uint16_t& out(int x, int y) { return screen.pixels[rowOffset320[y] + x]; }
    uint16_t old(int x, int y) const { return before[rowOffset320[y] + x]; }
    bool unchanged() const { return std::equal(before.begin(), before.end(), screen.pixels); }
};

TEST_F(BlurTest, EmptyBlockWritesNothing) {
    const struct {
        uint16_t x0, y0, x1, y1;
    } blocks[] = {{10, 20, 30, 20}, {10, 21, 30, 20}, {30, 20, 30, 40}, {31, 20, 30, 40}};
    for (const auto& b : blocks) {
        screen.blur(source.data(), b.x0, b.y0, b.x1, b.y1);
        EXPECT_TRUE(unchanged()) << b.x0 << "," << b.y0 << " " << b.x1 << "," << b.y1;
    }
}

TEST_F(BlurTest, AveragesTheCentreAndItsFourDiagonalsOneRowUp) {
    // The straight neighbours are bright and must not count.
    src(49, 29) = rgb(1, 2, 3);
    src(51, 29) = rgb(4, 5, 6);
    src(50, 30) = rgb(31, 63, 31);
    src(49, 31) = rgb(7, 8, 9);
    src(51, 31) = rgb(10, 11, 12);
    src(50, 29) = src(49, 30) = src(51, 30) = src(50, 31) = 0xFFFF;
    screen.blur(source.data(), 50, 30, 51, 31);
    // Sums 53, 89, 61 divided by 5, rounding down.
    EXPECT_EQ(out(50, 29), rgb(10, 17, 12));
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            if (x != 50 || y != 29) {
                ASSERT_EQ(out(x, y), old(x, y)) << x << "," << y;
            }
}

TEST_F(BlurTest, OneColourStaysAndLandsOnTheRowsAboveTheBlock) {
    const uint16_t colour = rgb(19, 42, 7);
    for (int y = 9; y <= 21; y++)
        for (int x = 99; x <= 141; x++) src(x, y) = colour;
    screen.blur(source.data(), 100, 10, 141, 21);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) {
            const bool written = x >= 100 && x < 141 && y >= 9 && y <= 19;
            ASSERT_EQ(out(x, y), written ? colour : old(x, y)) << x << "," << y;
        }
}

TEST_F(BlurTest, ScreenCanBeItsOwnSource) {
    // Blurring in place must read the old pixels only, as from a copy.
    std::vector<uint16_t> copy(before);
    screen.blur(copy.data(), 1, 1, 319, 239);
    const std::vector<uint16_t> fromCopy(screen.pixels, screen.pixels + screen.pixelCount);
    std::copy(before.begin(), before.end(), screen.pixels);
    screen.blur(screen.pixels, 1, 1, 319, 239);
    EXPECT_TRUE(std::equal(fromCopy.begin(), fromCopy.end(), screen.pixels));
}

TEST_F(BlurTest, BlockPastTheEdgesIsCutToWhereEveryNeighbourExists) {
    // The source sits between white guard rows: a read outside it would brighten
    // a result, while the black inside blurs to black.
    std::vector<uint16_t> guarded(320 * 244, 0xFFFF);
    uint16_t* inside = guarded.data() + 320 * 2;
    std::fill(inside, inside + 320 * 240, 0);
    const struct {
        uint16_t x0, y0, x1, y1;
    } blocks[] = {{0, 0, 320, 240}, {0, 0, 65535, 65535}, {300, 230, 400, 300}};
    for (const auto& b : blocks) {
        std::copy(before.begin(), before.end(), screen.pixels);
        screen.blur(inside, b.x0, b.y0, b.x1, b.y1);
        for (int y = 0; y < 240; y++)
            for (int x = 0; x < 320; x++) {
                const bool written = x >= std::max<int>(b.x0, 1) && x < std::min<int>(b.x1, 319) &&
                                     y >= std::max<int>(b.y0, 1) - 1 && y < std::min<int>(b.y1, 239) - 1;
                ASSERT_EQ(out(x, y), written ? 0 : old(x, y)) << x << "," << y;
            }
    }
}

}  // namespace
