// The drawing routines that the sprite and font tests do not sweep, called at every
// 16-bit position against a screen inside a guard buffer: the model's vertex dots,
// the blur, and sprite strips too small for their frames (a picture the size
// check lets through when it is the right length but not the right shape).
#include "fixtures.h"
#include "gfx/sprite.h"
#include "mesh_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using fixtures::GuardedScreen;
using Pixel = GuardedScreen::Pixel;

// Against each edge, one step either side of it, and as far off as 16 bits go.
const std::vector<uint16_t> edges = {uint16_t(-32768), uint16_t(-1), 0, 1, 119, 238, 239, 240,
                                     318, 319, 320, 32767};

TEST(DrawBounds, VertexDotsLandOnlyOnTheScreen) {
    GuardedScreen guarded;
    const meshfix::AseModel triangle{{{0, 0, 0}, {10, 0, 0}, {0, 0, 10}}, {{0, 1, 2}}, {{0, 0}}, {{0, 0, 0}}};
    Mesh& mesh = meshfix::load(triangle);
    mesh.screen = &guarded.screen;
    const auto draw = [&](uint16_t x, uint16_t y) {
        std::fill(mesh.projX, mesh.projX + 3, int16_t(x));
        std::fill(mesh.projY, mesh.projY + 3, int16_t(y));
        mesh.plotVertices();
    };
    const auto expect = [](uint16_t x, uint16_t y, std::vector<Pixel>& out) {
        const int sx = int16_t(x), sy = int16_t(y);
        if (sx >= 0 && sx < 320 && sy >= 0 && sy < 240) out.push_back({sx, sy, 0xFFFF});
    };
    EXPECT_TRUE(guarded.sweep(edges, draw, expect));
}

TEST(DrawBounds, BlurOfASmallBlockStaysOnTheScreenWherePlaced) {
    // One colour inside, white guard rows around the source: a read past its edge
    // would brighten the result, a write past the screen shows in the guard.
    const uint16_t colour = 0x2945;
    std::vector<uint16_t> source(320 * 244, 0xFFFF);
    std::fill(source.begin() + 320 * 2, source.begin() + 320 * 242, colour);
    const uint16_t* inside = source.data() + 320 * 2;
    GuardedScreen guarded;
    // A 5 x 4 block from (x, y), its far corner wrapping at 16 bits like the arguments.
    const auto draw = [&](uint16_t x, uint16_t y) {
        guarded.screen.blur(inside, x, y, uint16_t(x + 5), uint16_t(y + 4));
    };
    const auto expect = [&](uint16_t x0, uint16_t y0, std::vector<Pixel>& out) {
        const uint16_t x1 = uint16_t(x0 + 5), y1 = uint16_t(y0 + 4);
        for (int y = std::max<int>(y0, 1); y < std::min<int>(y1, 239); y++)
            for (int x = std::max<int>(x0, 1); x < std::min<int>(x1, 319); x++) out.push_back({x, y - 1, colour});
    };
    EXPECT_TRUE(guarded.sweep(edges, draw, expect));
}

TEST(DrawBounds, StripsTooSmallForTheirFramesDrawOnlyWhatTheyHold) {
    // 2 x 2: one colour row over one mask row, fully opaque.
    std::vector<uint16_t> pixels = {0x1234, 0x4321, 0x07E0, 0x07E0};
    GuardedScreen guarded;
    Image strip = fixtures::handImage(&guarded.screen, 2, 2, pixels);
    const struct {
        uint16_t frames;
        int width;  // of a frame; the nine-frame strip's frames are empty
    } strips[] = {{1, 2}, {2, 1}, {9, 0}};
    for (const auto& s : strips) {
        SCOPED_TRACE(s.frames);
        Sprite sprite(&strip, s.frames);
        const auto draw = [&](uint16_t x, uint16_t y) { sprite.draw(guarded.screen, 0, int16_t(x), int16_t(y)); };
        const auto expect = [&](uint16_t x, uint16_t y, std::vector<Pixel>& out) {
            for (int j = 0; j < s.width; j++) {
                const int sx = int16_t(x) + j, sy = int16_t(y);
                if (sx >= 0 && sx < 320 && sy >= 0 && sy < 240) out.push_back({sx, sy, pixels[j]});
            }
        };
        EXPECT_TRUE(guarded.sweep(edges, draw, expect));
    }
}

}  // namespace
