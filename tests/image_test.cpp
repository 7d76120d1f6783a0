// Pictures: loading with the file-size check, the packed buffer, and the three
// drawing operations over the draw rectangle.
#include "fixtures.h"
#include "game/objects.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using fixtures::GuardedScreen;
using fixtures::handImage;
using fixtures::testScreen;
using fixtures::writePicture;

// Packs red into bits 11-15, green into 5-10 and blue into 0-4, so rgb(31, 63, 31) is 0xFFFF;
// nothing masks the arguments, so callers keep red and blue at most 31 and green at most 63.
constexpr uint16_t rgb(unsigned r, unsigned g, unsigned b) { return uint16_t(r << 11 | g << 5 | b); }

// Pixels no two alike and none zero, so a misplaced one shows.
std::vector<uint16_t> pattern(int w, int h) {
    // The count is taken in size_t before multiplying, so a large width times height is not
    // computed in int.
    std::vector<uint16_t> px(size_t(w) * h);
    // The value is cut to 16 bits, so pixel 0 is 0x1001 and pixel 1 is 0x1124.
    for (size_t i = 0; i < px.size(); i++) px[i] = uint16_t(0x1001 + i * 0x0123);
    return px;
}

// Copies the image's pixelCount values out of its buffer, so that a whole picture can be compared
// with == against the vector it was written from.
std::vector<uint16_t> pixelsOf(const Image& image) {
    return std::vector<uint16_t>(image.pixels, image.pixels + image.pixelCount);
}

#ifndef _WIN32
// In a forked child, as the game runs it: Linux only (Windows has no fork).
TEST(ImageLoad, SizeCheckPrintsTheActualSizeAndStopsOnAMismatch) {
    Screen& screen = testScreen();
    const std::vector<uint16_t> px = pattern(6, 4);
    const std::string picture = writePicture("checked.png", 6, 4, px);
    // The real size of the written file; the cases expect this value, one more than it, or one
    // less.
    const uint32_t size = uint32_t(std::filesystem::file_size(picture));
    const std::string notAPicture = fixtures::tempDir() + "/not-a-picture.png";
    // A file with a picture's name but text inside: it exists and has a size, so the size check
    // can pass and decoding fails later.
    std::FILE* f = std::fopen(notAPicture.c_str(), "wb");
    std::fputs("these bytes are no picture at all", f);
    std::fclose(f);
    const uint32_t garbageSize = uint32_t(std::filesystem::file_size(notAPicture));
    const std::string missing = fixtures::tempDir() + "/missing.png";
    // The line a size check prints: path, a space, the file's actual size, then a newline; the
    // cases expect it whether or not the size matched, but not for a missing file.
    const std::string sizeLine = picture + " " + std::to_string(size) + "\n";

    // Status 0 means the child ran to its end with the right pixels, 1 means loading stopped it,
    // and 3 means it loaded wrong pixels.
    const struct {
        const char* what;
        std::string file;
        uint32_t expectedSize;
        int status;
        std::string out;
    } cases[] = {
        {"size matches", picture, size, 0, sizeLine},
        {"one byte more expected", picture, size + 1, 1, sizeLine},
        {"one byte less expected", picture, size - 1, 1, sizeLine},
        {"no check", picture, 0, 0, ""},
        {"missing file", missing, size, 1, ""},
        {"missing file, no check", missing, 0, 1, ""},
        {"undecodable, size matches", notAPicture, garbageSize, 1,
         notAPicture + " " + std::to_string(garbageSize) + "\n"},
        {"undecodable, no check", notAPicture, 0, 1, ""},
    };
    // Each case runs in its own child, because a failed check or load ends the process.
    for (const auto& c : cases) {
        const fixtures::ChildResult child = fixtures::runChild([&] {
            // As the game loads its pictures: the table's length checked first.
            const char* name = c.expectedSize ? checkedFile({c.file.c_str(), c.expectedSize}) : c.file.c_str();
            Image image(name, &screen);
            // Loading went on to the end: the buffer is the picture.
            if (pixelsOf(image) != px) _exit(3);
        });
        EXPECT_EQ(child.status, c.status) << c.what;
        EXPECT_EQ(child.out, c.out) << c.what;
    }
}
#endif

// The regex ^$ requires the dying process to write nothing on its error stream.
TEST(ImageLoadDeathTest, FailuresCarryNoMessageOfTheirOwn) {
    Screen& screen = testScreen();
    const std::string picture = writePicture("silent.png", 2, 2, pattern(2, 2));
    const uint32_t size = uint32_t(std::filesystem::file_size(picture));
    const std::string missing = fixtures::tempDir() + "/missing.png";
    EXPECT_EXIT(checkedFile({picture.c_str(), size + 1}), ::testing::ExitedWithCode(1), "^$");
    EXPECT_EXIT(checkedFile({missing.c_str(), size}), ::testing::ExitedWithCode(1), "^$");
    // A temporary Image is the whole death statement: the constructor alone must exit with code 1.
    EXPECT_EXIT(Image(missing.c_str(), &screen), ::testing::ExitedWithCode(1), "^$");
}

TEST(ImageLoad, AnyWidthGivesAPackedBufferAndAFullRectangle) {
    // Odd widths have padded surface rows that must not end up in the buffer.
    const struct {
        int w, h;
    } sizes[] = {{1, 1}, {5, 3}, {7, 2}, {6, 4}, {33, 5}, {320, 240}};
    // Widths 1, 5, 7 and 33 are odd, and 320 by 240 is a full screen.
    for (const auto& s : sizes) {
        const std::vector<uint16_t> px = pattern(s.w, s.h);
        const std::string path = writePicture("size.png", s.w, s.h, px);
        Image image(path.c_str(), &testScreen());
        EXPECT_EQ(image.screen, &testScreen());
        EXPECT_EQ(image.width, s.w);
        EXPECT_EQ(image.height, s.h);
        EXPECT_EQ(image.pixelCount, uint32_t(s.w * s.h));
        // A fresh picture's draw rectangle is its own size at the origin.
        EXPECT_EQ(image.left, 0);
        EXPECT_EQ(image.top, 0);
        EXPECT_EQ(image.right, s.w);
        EXPECT_EQ(image.bottom, s.h);
        EXPECT_EQ(pixelsOf(image), px) << s.w << "x" << s.h;
        // The buffer is released with delete[], matching how the test owns it once loaded.
        delete[] image.pixels;  // the game keeps its pictures to the end; a test need not
    }
}

// The drawing operations, on a guarded screen full of one colour.
struct ImageDrawTest : ::testing::Test {
    // A non-zero fill, so that a pixel a draw never touched differs from one it set to zero.
    static constexpr uint16_t ground = 0x0841;
    GuardedScreen guarded;
    std::vector<uint16_t> before;

    void SetUp() override {
        std::fill(guarded.screen.pixels, guarded.screen.pixels + 320 * 240, ground);
        // Snapshot of the screen, so that old() can tell what each pixel held before the draw.
        before.assign(guarded.screen.pixels, guarded.screen.pixels + 320 * 240);
    }
    uint16_t& at(int x, int y) { return guarded.at(x, y); }
    // Reads the snapshot through rowOffset320, the same row table the screen is addressed with.
    uint16_t old(int x, int y) const { return before[rowOffset320[y] + x]; }
    // The screen holds `expected` inside [x0, x1) x [y0, y1) and its old
    // contents elsewhere, and nothing was written around it.
    void expectOnly(int x0, int y0, int x1, int y1, const std::function<uint16_t(int, int)>& expected) {
        // ASSERT_EQ returns from expectOnly at the first wrong pixel, so one misplaced draw
        // reports once and not thousands of times.
        for (int y = 0; y < 240; y++)
            for (int x = 0; x < 320; x++) {
                const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
                ASSERT_EQ(at(x, y), inside ? expected(x, y) : old(x, y)) << x << "," << y;
            }
        // The screen is left zeroed here, so a test must call SetUp again before its next draw.
        std::fill(guarded.screen.pixels, guarded.screen.pixels + 320 * 240, 0);
        EXPECT_TRUE(guarded.clean()) << "written outside the screen";
    }
};

TEST_F(ImageDrawTest, DrawReproducesALoadedPictureAtTheTopLeft) {
    const std::vector<uint16_t> px = pattern(320, 240);
    Image image(writePicture("full.png", 320, 240, px).c_str(), &testScreen());
    // Loaded against the shared screen, then pointed at the guarded one so that stray writes show.
    image.screen = &guarded.screen;
    image.draw();
    expectOnly(0, 0, 320, 240, [&](int x, int y) { return px[y * 320 + x]; });
    delete[] image.pixels;
}

TEST_F(ImageDrawTest, DrawFillsTheRectangleFromOneRunningIndex) {
    std::vector<uint16_t> px = pattern(4, 3);
    Image image = handImage(&guarded.screen, 4, 3, px);
    image.left = 10, image.top = 5, image.right = 14, image.bottom = 8;
    image.draw();
    // Screen pixel (11, 6) is one row and one column in, so it holds px[5].
    expectOnly(10, 5, 14, 8, [&](int x, int y) { return px[(y - 5) * 4 + x - 10]; });

    // A rectangle narrower than the picture consumes only its own width a row.
    SetUp();
    // Two columns by three rows, where the picture is four wide: the index runs on without
    // skipping, so screen row 51 starts at px[2], not px[4].
    image.left = 100, image.top = 50, image.right = 102, image.bottom = 53;
    image.draw();
    expectOnly(100, 50, 102, 53, [&](int x, int y) { return px[(y - 50) * 2 + x - 100]; });
}

TEST_F(ImageDrawTest, DrawRowsCopiesTheChosenRowsToTheTop) {
    std::vector<uint16_t> px = pattern(5, 6);
    Image image = handImage(&guarded.screen, 5, 6, px);
    image.left = 20, image.top = 30;
    image.right = 25, image.bottom = 36;
    const struct {
        uint16_t firstRow, rowCount;
        int rowsShown;
    } cases[] = {{0, 6, 6}, {2, 3, 3}, {5, 1, 1}, {3, 0, 0}, {4, 5, 2}, {6, 1, 0}, {60000, 60000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "firstRow " << c.firstRow << " rowCount " << c.rowCount);
        SetUp();
        image.drawRows(c.firstRow, c.rowCount);
        // Screen row 30 + k holds picture row firstRow + k.
        expectOnly(20, 30, 25, 30 + c.rowsShown, [&](int x, int y) { return px[(c.firstRow + y - 30) * 5 + x - 20]; });
    }
}

TEST_F(ImageDrawTest, RectangleOffTheScreenIsCutAtItsEdges) {
    std::vector<uint16_t> px = pattern(6, 5);
    Image image = handImage(&guarded.screen, 6, 5, px);
    const struct {
        uint16_t left, top;
    } places[] = {{316, 10}, {319, 0}, {50, 237}, {317, 238}, {320, 10}, {10, 240}, {65535, 65535}};
    for (const auto& p : places) {
        SCOPED_TRACE(::testing::Message() << "at " << p.left << "," << p.top);
        image.left = p.left, image.top = p.top;
        // Only the 65535 place wraps here: 65535 + 6 becomes 5, which is less than left and is
        // skipped below.
        image.right = uint16_t(p.left + 6), image.bottom = uint16_t(p.top + 5);
        if (image.right < image.left || image.bottom < image.top) continue;  // wrapped: empty anyway
        // draw and drawRows must cut the rectangle at the same edges.
        for (int op = 0; op < 2; op++) {
            SetUp();
            if (op == 0) image.draw(); else image.drawRows(0, 5);
            // expectOnly only visits on-screen pixels, so the uncut rectangle names exactly what
            // must show: at (316, 10) screen columns 316-319 hold picture columns 0-3.
            expectOnly(p.left, p.top, p.left + 6, p.top + 5,
                       [&](int x, int y) { return px[(y - p.top) * 6 + x - p.left]; });
        }
    }
}

TEST_F(ImageDrawTest, DrawAdditiveAddsChannelsAndSaturates) {
    const struct {
        const char* what;
        uint16_t screen, picture;
        // When non-zero, the picture's red and blue are ignored and its green g is added as grey:
        // g to red and blue, 2g to green, so a green of 5 on rgb(1, 2, 3) gives rgb(6, 12, 8), and
        // a green of 40 on black saturates to rgb(31, 63, 31).
        uint8_t greenAsGrey;
        uint16_t result;
    } cases[] = {
        {"channels add", rgb(1, 2, 3), rgb(4, 5, 6), 0, rgb(5, 7, 9)},
        {"each channel saturates", rgb(20, 40, 30), rgb(20, 40, 5), 0, rgb(31, 63, 31)},
        {"white screen stays white", 0xFFFF, rgb(1, 1, 1), 0, 0xFFFF},
        {"white screen stays white, grey", 0xFFFF, rgb(1, 1, 1), 1, 0xFFFF},
        {"black picture adds nothing", rgb(3, 4, 5), 0, 0, rgb(3, 4, 5)},
        {"black picture adds nothing, grey", rgb(3, 4, 5), 0, 1, rgb(3, 4, 5)},
        {"green as a double grey", rgb(1, 2, 3), rgb(31, 5, 31), 1, rgb(6, 12, 8)},
        {"any non-zero flag", rgb(1, 2, 3), rgb(31, 5, 31), 0x80, rgb(6, 12, 8)},
        {"grey from green alone saturates", rgb(0, 0, 0), rgb(0, 40, 0), 1, rgb(31, 63, 31)},
        {"no green, no grey", rgb(2, 2, 2), rgb(31, 0, 31), 1, rgb(2, 2, 2)},
    };
    for (const auto& c : cases) {
        // A single-colour picture, so every pixel of the rectangle must come out as the case's
        // result.
        std::vector<uint16_t> px(3 * 2, c.picture);
        Image image = handImage(&guarded.screen, 3, 2, px);
        image.left = 40, image.top = 60, image.right = 43, image.bottom = 62;
        // The screen holds the case's own colour, not ground, and the snapshot is retaken to match
        // it.
        std::fill(guarded.screen.pixels, guarded.screen.pixels + 320 * 240, c.screen);
        before.assign(guarded.screen.pixels, guarded.screen.pixels + 320 * 240);
        image.drawAdditive(c.greenAsGrey);
        SCOPED_TRACE(c.what);
        expectOnly(40, 60, 43, 62, [&](int, int) { return c.result; });
    }
}

TEST_F(ImageDrawTest, DrawAdditiveTakesThePictureInOrderAndStaysOnTheScreen) {
    std::vector<uint16_t> px(4 * 3);
    // Picture pixel i has red i and nothing else, so the added red tells which pixel was read.
    for (size_t i = 0; i < px.size(); i++) px[i] = rgb(unsigned(i), 0, 0);
    Image image = handImage(&guarded.screen, 4, 3, px);
    // The rectangle runs two columns and one row past the screen's right and bottom edges.
    image.left = 318, image.top = 238, image.right = 322, image.bottom = 241;
    image.drawAdditive(0);
    // Only the top-left 2 by 2 corner lands on the screen, read with the picture's row stride of
    // 4: (319, 239) gains red 5.
    expectOnly(318, 238, 320, 240, [&](int x, int y) {
        return uint16_t(ground + rgb(unsigned((y - 238) * 4 + x - 318), 0, 0));
    });
}

}  // namespace
