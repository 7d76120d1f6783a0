// Filling the model's faces: which faces and pixels the textured and the flat
// rasterizer cover, the texels they read, their clipping, and faces far off screen.
#include "mesh_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using meshfix::AseModel;

struct Corner {
    int16_t x, y;
    int32_t u = 32768, v = 32768;  // texel (128, 128) unless a test says otherwise: never 0
};

// One face whose projected corners the tests set by hand, drawn into a screen in
// the middle of a zeroed guard buffer so that a stray write shows.
struct Raster : ::testing::Test {
    fixtures::GuardedScreen guarded;
    Mesh* mesh = nullptr;

    void SetUp() override {
        AseModel face{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 2}}, {{0, 0}, {0, 0}, {0, 0}}, {{0, 1, 2}}};
        mesh = &meshfix::load(face);
        mesh->screen = &guarded.screen;
    }
    void setFace(const Corner (&k)[3]) {
        for (int i = 0; i < 3; i++) {
            mesh->projX[i] = k[i].x;
            mesh->projY[i] = k[i].y;
            mesh->texVertices[3 * i] = k[i].u;
            mesh->texVertices[3 * i + 1] = k[i].v;
        }
    }
    // '#' for every written pixel of a w × h block at (x0, y0).
    std::vector<std::string> drawn(int x0, int y0, int w, int h) {
        std::vector<std::string> rows;
        for (int y = y0; y < y0 + h; y++) {
            std::string row;
            for (int x = x0; x < x0 + w; x++) row += guarded.at(x, y) ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }
    std::vector<uint16_t> screenPixels() {
        return {guarded.screen.pixels, guarded.screen.pixels + 320 * 240};
    }
    void clear() { std::fill(guarded.buffer.begin(), guarded.buffer.end(), 0); }
};

using Picture = std::vector<std::string>;

TEST_F(Raster, TexturedFacesCoverTopRowDownToTheRowAboveTheBottomCorner) {
    struct Case {
        const char* what;
        Corner corners[3];
        Picture picture;  // 6 × 6 pixels from (10, 10)
    };
    const Case cases[] = {
        // The top two corners share a row: no upper part, and the short walker
        // starts the lower part at the middle corner.
        {"flat top", {{10, 10}, {14, 10}, {10, 14}},
         {"#####.", "####..", "###...", "##....", "......", "......"}},
        // The lower two share a row: no lower part, nothing in their row, and a
        // one-pixel span at the tip.
        {"flat bottom", {{12, 10}, {14, 14}, {10, 14}},
         {"..#...", ".##...", ".###..", "####..", "......", "......"}},
        // Starting elsewhere sorts the same way, or makes the other lower corner
        // the middle one: the same pixels either way.
        {"the same from B", {{14, 14}, {10, 14}, {12, 10}},
         {"..#...", ".##...", ".###..", "####..", "......", "......"}},
        {"the same from C", {{10, 14}, {12, 10}, {14, 14}},
         {"..#...", ".##...", ".###..", "####..", "......", "......"}},
        {"counter-clockwise", {{10, 10}, {10, 14}, {14, 10}}, {"......", "......", "......", "......", "......", "......"}},
        {"on one line", {{10, 10}, {12, 12}, {14, 14}}, {"......", "......", "......", "......", "......", "......"}},
        {"one corner", {{12, 12}, {12, 12}, {12, 12}}, {"......", "......", "......", "......", "......", "......"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        setFace(c.corners);
        mesh->drawTextured();
        EXPECT_EQ(drawn(10, 10, 6, 6), c.picture);
        // Nothing outside the block.
        for (int y = 10; y < 16; y++)
            for (int x = 10; x < 16; x++) guarded.at(x, y) = 0;
        EXPECT_TRUE(guarded.clean());
    }
}

TEST_F(Raster, TexturedFaceWithAllThreeEdgesInterpolatesTexels) {
    // A (1, 0) reads texel (16, 0), B (9, 3) texel (24, 0) and C (3, 8) texel
    // (16, 8): V runs up the picture, so −8 texels is eight rows down.
    setFace({{1, 0, 16 * 256, 0}, {9, 3, 24 * 256, 0}, {3, 8, 16 * 256, -8 * 256}});
    mesh->drawTextured();
    EXPECT_EQ(drawn(0, 0, 11, 9), (Picture{".#.........", ".###.......", ".######....", ".#########.",
                                           "..######...", "..#####....", "..####.....", "..###......",
                                           "..........."}));
    EXPECT_EQ(guarded.at(1, 0), 0x010);
    // The long walker's end of row 3 is three rows down the texture, the short
    // walker's end is B's texel; across the row V climbs back a third of a row per
    // pixel while U moves one column.
    const uint16_t row3[] = {0x310, 0x311, 0x312, 0x213, 0x214, 0x215, 0x116, 0x117, 0x018};
    for (int x = 1; x <= 9; x++) EXPECT_EQ(guarded.at(x, 3), row3[x - 1]) << "x " << x;
}

TEST_F(Raster, FlatFacesFillBothPartsAndTheBottomRowWhateverTheWinding) {
    struct Case {
        const char* what;
        Corner corners[3];
        Picture picture;  // 6 × 6 pixels from (10, 10)
    };
    const Picture flatTop{"####..", "###...", "##....", "#.....", "......", "......"};
    const Picture flatBottom{"......", ".#....", ".##...", "###...", "####..", "......"};
    const Case cases[] = {
        {"flat top", {{10, 10}, {14, 10}, {10, 14}}, flatTop},
        {"flat top, counter-clockwise", {{10, 10}, {10, 14}, {14, 10}}, flatTop},
        {"flat bottom", {{12, 10}, {14, 14}, {10, 14}}, flatBottom},
        {"flat bottom, counter-clockwise", {{12, 10}, {10, 14}, {14, 14}}, flatBottom},
        {"on one line", {{10, 10}, {12, 12}, {14, 14}}, {"......", "......", "......", "......", "......", "......"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        setFace(c.corners);
        mesh->drawFlat(31, 63, 31);
        EXPECT_EQ(drawn(10, 10, 6, 6), c.picture);
        for (int y = 10; y < 16; y++)
            for (int x = 10; x < 16; x++)
                if (guarded.at(x, y) == 0xFFFF) guarded.at(x, y) = 0;
        EXPECT_TRUE(guarded.clean()) << "a pixel outside the block, or not white";
    }
}

TEST_F(Raster, TexelAddressRunsUpFromTheBottomRowAndWrapsInto64KTexels) {
    struct Case {
        int32_t u, v;
        uint16_t texel;
    };
    const Case cases[] = {
        {0, 0, 0},          {65535, 0, 255},   {0, 256, 65280},    {-256, 0, 65535},
        {0, 32768, 32768},  {0, 65536, 0},     {0, -256, 256},     {65536, 0, 256},  // column 256 runs into row 1
        {383, 511, 0xFF01}, {INT32_MIN, INT32_MAX, 0x0100},
    };
    for (const Case& c : cases) {
        guarded.at(7, 5) = 0xDEAD;
        mesh->texturedSpan(7, 5, c.u, c.v, 7, c.u, c.v);
        EXPECT_EQ(guarded.at(7, 5), c.texel) << "u " << c.u << " v " << c.v;
    }
}

TEST_F(Raster, TexturedSpanDrawsBothEndsInEitherOrder) {
    // U gains 700 a pixel (columns 0, 2, 5, 8, ...) and V loses a row a pixel.
    std::vector<uint16_t> expected(320 * 240, 0);
    for (int k = 0; k <= 10; k++) expected[rowOffset320[5] + 10 + k] = uint16_t((700 * k >> 8) + 256 * k);
    mesh->texturedSpan(10, 5, 0, 0, 20, 7000, -2560);
    EXPECT_EQ(screenPixels(), expected);
    clear();
    mesh->texturedSpan(20, 5, 7000, -2560, 10, 0, 0);
    EXPECT_EQ(screenPixels(), expected);

    // Ends in one column: that one pixel, with the first end's texel.
    clear();
    mesh->texturedSpan(3, 4, 256, 0, 3, 512, 0);
    EXPECT_EQ(guarded.at(3, 4), 1);
    guarded.at(3, 4) = 0;
    EXPECT_TRUE(guarded.clean());
}

TEST_F(Raster, FlatSpanColourAndItsRowAndColumnRules) {
    struct Colour {
        int32_t red, green, blue;
        uint16_t pixel;
    };
    // Composed without masking: a component past its range runs into the next one.
    const Colour colours[] = {
        {31, 63, 31, 0xFFFF}, {1, 0, 0, 0x0800}, {0, 1, 0, 0x0020}, {0, 0, 1, 0x0001},
        {0, 64, 0, 0x0800},   {0, 0, 32, 0x0020}, {32, 0, 0, 0x0000}, {0, 64, 33, 0x0821},
    };
    for (const Colour& c : colours) {
        guarded.at(0, 0) = 0xDEAD;
        mesh->flatSpan(0, 1, 0, c.red, c.green, c.blue);
        EXPECT_EQ(guarded.at(0, 0), c.pixel) << c.red << " " << c.green << " " << c.blue;
    }

    struct Span {
        int32_t xa, xb, y;
        int32_t first, end;  // columns drawn: [first, end)
    };
    const Span spans[] = {
        {3, 7, 10, 3, 7},     {7, 3, 10, 3, 7},  // the larger end left out, either order
        {5, 5, 10, 0, 0},                        // one column: nothing
        {310, 330, 10, 310, 319},                // never column 319
        {-5, 3, 10, 0, 3},    {0, 320, 239, 0, 319},  // row 239 is drawn here
        {0, 320, 240, 0, 0},  {0, 320, -1, 0, 0},
    };
    for (const Span& s : spans) {
        SCOPED_TRACE(testing::Message() << s.xa << ".." << s.xb << " row " << s.y);
        clear();
        mesh->flatSpan(s.xa, s.xb, s.y, 0, 0, 1);
        for (int x = s.first; x < s.end; x++) {
            EXPECT_EQ(guarded.at(x, s.y), 1) << "x " << x;
            guarded.at(x, s.y) = 0;
        }
        EXPECT_TRUE(guarded.clean());
    }
}

TEST_F(Raster, ConstructedClipKeepsTheLastRowAndColumnForTheTexturedFace) {
    setFace({{250, 200}, {400, 200}, {250, 300}});
    mesh->drawTextured();
    EXPECT_NE(guarded.at(318, 238), 0);
    EXPECT_NE(guarded.at(300, 220), 0);
    for (int x = 0; x < 320; x++) EXPECT_EQ(guarded.at(x, 239), 0) << "x " << x;
    for (int y = 0; y < 240; y++) EXPECT_EQ(guarded.at(319, y), 0) << "y " << y;
    clear();
    mesh->drawFlat(0, 0, 1);
    EXPECT_EQ(guarded.at(318, 239), 1);
    for (int y = 0; y < 240; y++) EXPECT_EQ(guarded.at(319, y), 0) << "y " << y;
}

// A face with texture running every way, drawn whole near the middle; then through
// a smaller clip rectangle, and moved partly off the top left of the screen. The
// inside must be drawn exactly as before, which fails if skipped rows or columns
// are not stepped over.
TEST_F(Raster, ClippingLeavesTheInsideAsUnclipped) {
    const Corner face[3] = {{120, 70, 5000, -3000}, {200, 110, 70000, 9000}, {140, 170, -20000, 40000}};
    for (bool textured : {true, false}) {
        SCOPED_TRACE(textured ? "textured" : "flat");
        const auto draw = [&] { textured ? mesh->drawTextured() : mesh->drawFlat(12, 34, 5); };
        clear();
        setFace(face);
        draw();
        const std::vector<uint16_t> whole = screenPixels();
        ASSERT_GT(std::count_if(whole.begin(), whole.end(), [](uint16_t p) { return p != 0; }), 1000);

        // Clip to x 150..179, y 90..139 (the flat rasterizer takes row 139 too).
        clear();
        mesh->clipLeft = 150;
        mesh->clipRight = 180;
        mesh->clipTop = 90;
        mesh->clipBottom = 139;
        draw();
        const int lastRow = textured ? 138 : 139;
        for (int y = 0; y < 240; y++) {
            for (int x = 0; x < 320; x++) {
                const bool inside = x >= 150 && x < 180 && y >= 90 && y <= lastRow;
                const uint16_t want = inside ? whole[rowOffset320[y] + x] : 0;
                if (guarded.at(x, y) != want) FAIL() << "clipped at " << x << ", " << y;
            }
        }
        mesh->clipLeft = 0;
        mesh->clipRight = 319;
        mesh->clipTop = 0;
        mesh->clipBottom = 239;

        // Moved 130 columns left and 100 rows up.
        clear();
        Corner moved[3] = {face[0], face[1], face[2]};
        for (Corner& k : moved) {
            k.x = int16_t(k.x - 130);
            k.y = int16_t(k.y - 100);
        }
        setFace(moved);
        draw();
        for (int y = 0; y < 140; y++) {
            for (int x = 0; x < 190; x++) {
                if (guarded.at(x, y) != whole[rowOffset320[y + 100] + x + 130])
                    FAIL() << "moved at " << x << ", " << y;
            }
        }
    }
}

TEST_F(Raster, FacesFarOffTheScreenDrawOnlyTheScreen) {
    // The widest corners 16 bits hold, with texture coordinates at their limits:
    // the face covers the whole clip rectangle, quickly, and nothing around it.
    std::vector<uint16_t> texels(65536, 0x1234);
    Image constant = fixtures::handImage(&guarded.screen, 256, 256, texels);
    Image* const loaded = mesh->texture;
    mesh->texture = &constant;
    setFace({{-32768, -32768, INT32_MIN, INT32_MAX}, {32767, -32768, INT32_MAX, INT32_MIN}, {0, 32767, 0, 0}});
    for (bool textured : {true, false}) {
        SCOPED_TRACE(textured ? "textured" : "flat");
        clear();
        textured ? mesh->drawTextured() : mesh->drawFlat(0x02, 0x11, 0x14);
        const int rows = textured ? 239 : 240;
        for (int y = 0; y < 240; y++) {
            for (int x = 0; x < 320; x++) {
                const uint16_t want = (y < rows && x < 319) ? 0x1234 : 0;
                if (guarded.at(x, y) != want) FAIL() << "at " << x << ", " << y;
                guarded.at(x, y) = 0;
            }
        }
        EXPECT_TRUE(guarded.clean());
    }
    mesh->texture = loaded;
}

}  // namespace
