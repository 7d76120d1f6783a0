// The textured and flat rasterizers against a second, plain version of their
// rules written here in 32-bit arithmetic: every row and every pixel walked one
// step at a time, clipped by testing each one. Both draw the same random faces
// (seeded, so a failure repeats) into screens that start alike, and must leave
// them alike, face after face.
#include "mesh_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Sums that may run one step past a face's last row or pixel wrap as 32-bit
// values do; every value that is used stays in range.
int32_t add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

// left and top are inclusive and right is exclusive for both rasterizers; bottom is exclusive for
// textured rows but inclusive for flat ones.
struct Clip {
    int32_t left, right, top, bottom;
};

struct Corner {
    int32_t x, y, u, v;  // whole pixels; 16.16 texture coordinates
};

// ---- the rules, plainly ----

struct Reference {
    std::vector<uint16_t> screen = std::vector<uint16_t>(320 * 240);
    // Bound to the fixture's texels, which are declared before reference so they exist when it
    // binds.
    const std::vector<uint16_t>& texels;
    Clip clip;
    // Tallies that let the tests prove the awkward cases were actually reached.
    long oneColumnSpans = 0, emptyUpperParts = 0, emptyLowerParts = 0, pixels = 0;

    explicit Reference(const std::vector<uint16_t>& t) : texels(t) {}

    // Both ends are drawn, xa through xb. Steps truncate toward zero: ua 0, ub 1000 over xa 0 to
    // xb 3 gives du 333, so u runs 0, 333, 666, 999. A zero-width span draws one pixel with no
    // step.
    void texturedSpan(int32_t xa, int32_t y, int32_t ua, int32_t va, int32_t xb, int32_t ub, int32_t vb) {
        if (xb < xa) {
            std::swap(xa, xb);
            std::swap(ua, ub);
            std::swap(va, vb);
        }
        int32_t du = 0, dv = 0;
        if (xb > xa) {
            du = (ub - ua) / (xb - xa);
            dv = (vb - va) / (xb - xa);
        } else {
            oneColumnSpans++;
        }
        int32_t u = ua, v = va;
        for (int32_t x = xa; x <= xb; x++) {
            if (clip.left <= x && x < clip.right) {
                // The shifted, wrapping difference taken modulo 65536 always lands in the
                // 65536-entry table, and since each texel holds its own index, a wrong index shows
                // up as a wrong pixel value.
                const uint32_t index = (uint32_t(u >> 8) - 256u * uint32_t(v >> 8)) % 65536u;
                screen[320 * y + x] = texels[index];
                pixels++;
            }
            u = add(u, du);
            v = add(v, dv);
        }
    }

    struct Walker {
        int32_t x, u, v;
    };

    // Culls and draws with positions in 8.8 and texture coordinates unchanged; each cross product
    // is shifted back by 8 to stay in 8.8 scale.
    void drawTextured(Corner k[3]) {
        // Positions in 8.8 from here on.
        Corner a{k[0].x * 256, k[0].y * 256, k[0].u, k[0].v};
        Corner b{k[1].x * 256, k[1].y * 256, k[1].u, k[1].v};
        Corner c{k[2].x * 256, k[2].y * 256, k[2].u, k[2].v};
        const int32_t cross = (((b.x - a.x) * (c.y - a.y)) >> 8) - (((b.y - a.y) * (c.x - a.x)) >> 8);
        // Zero-area faces and those wound the other way draw nothing.
        if (cross <= 0) return;
        // One round of three swaps does not always sort: y 3, 2, 1 becomes 2, 1, 3, and the second
        // round gives 1, 2, 3. Whole corners move, texture coordinates with them.
        for (int round = 0; round < 2; round++) {
            if (a.y > b.y) std::swap(a, b);
            if (c.y < b.y) std::swap(b, c);
            if (c.y < a.y) std::swap(a, c);
        }
        // Per-row increments in 8.8; a zero-height edge gets zero steps, and its walk then runs no
        // rows.
        const auto step = [](const Corner& from, const Corner& to) {
            const int32_t h = to.y - from.y;
            if (h <= 0) return Walker{0, 0, 0};
            return Walker{256 * (to.x - from.x) / h, 256 * (to.u - from.u) / h, 256 * (to.v - from.v) / h};
        };
        const Walker topMid = step(a, b), topBot = step(a, c), midBot = step(b, c);
        // Chooses which walker feeds the span's first end; texturedSpan reorders the ends anyway
        // if they cross.
        const bool longFirst = topMid.x > topBot.x;
        Walker longSide{a.x, a.u, a.v}, shortSide{a.x, a.u, a.v};
        const auto walk = [&](int32_t from, int32_t to, const Walker& shortStep) {
            // Rows are half-open, from..to, so the row at c.y is never drawn and the middle row
            // belongs to the lower part. Both walkers advance even on clipped rows, so clipping
            // never shifts later rows.
            for (int32_t y = from; y < to; y += 256) {
                const int32_t row = y >> 8;
                const Walker& p = longFirst ? longSide : shortSide;
                const Walker& q = longFirst ? shortSide : longSide;
                if (clip.top <= row && row < clip.bottom) texturedSpan(p.x >> 8, row, p.u, p.v, q.x >> 8, q.u, q.v);
                longSide = {add(longSide.x, topBot.x), add(longSide.u, topBot.u), add(longSide.v, topBot.v)};
                shortSide = {add(shortSide.x, shortStep.x), add(shortSide.u, shortStep.u),
                             add(shortSide.v, shortStep.v)};
            }
        };
        emptyUpperParts += a.y == b.y;
        emptyLowerParts += b.y == c.y;
        walk(a.y, b.y, topMid);
        // Only the short side restarts at the middle corner; the long side keeps its accumulated
        // position.
        shortSide = {b.x, b.u, b.v};
        walk(b.y, c.y, midBot);
    }

    // Columns are half-open, so xa == xb draws nothing and the right end pixel is never written.
    void flatSpan(int32_t xa, int32_t xb, int32_t y, uint16_t colour) {
        if (y < clip.top || y > clip.bottom) return;
        const int32_t left = std::min(xa, xb), right = std::max(xa, xb);
        for (int32_t x = left; x < right; x++)
            if (clip.left <= x && x < clip.right) screen[320 * y + x] = colour;
    }

    // Unlike drawTextured, no culling and no 8.8 positions. An edge's x at row y is a.x + (dy ×
    // slope) >> 8: dx 3 over dy 2 gives slope 384, and one row down adds 98304 >> 16 = 1. The
    // middle row b.y is drawn by both loops.
    void drawFlat(Corner k[3], int32_t red, int32_t green, int32_t blue) {
        Corner a = k[0], b = k[1], c = k[2];
        for (int round = 0; round < 2; round++) {
            if (a.y > b.y) std::swap(a, b);
            if (c.y < b.y) std::swap(b, c);
            if (c.y < a.y) std::swap(a, c);
        }
        const auto slope = [](const Corner& from, const Corner& to) {
            return to.y == from.y ? 0 : 256 * (to.x - from.x) / (to.y - from.y);
        };
        const int32_t topMid = slope(a, b), topBot = slope(a, c), midBot = slope(b, c);
        // Components are not masked: green 64 shifts to 2048, the lowest red bit, and bits above
        // 15 are dropped by the cast.
        const uint16_t colour = uint16_t(red << 11 | green << 5 | blue);
        for (int32_t y = a.y; y <= b.y; y++)
            flatSpan(a.x + ((256 * (y - a.y) * topMid) >> 16), a.x + ((256 * (y - a.y) * topBot) >> 16), y, colour);
        for (int32_t y = b.y; y <= c.y; y++)
            flatSpan(b.x + ((256 * (y - b.y) * midBot) >> 16), a.x + ((256 * (y - a.y) * topBot) >> 16), y, colour);
    }
};

// ---- random faces ----

struct Faces {
    // Corners, texture, culling choice and clip all draw from this one seeded generator, so adding
    // a draw anywhere changes every later face.
    std::mt19937 random{2024};

    // Both ends included: between(-1, 1) is random() % 3 - 1.
    int32_t between(int32_t low, int32_t high) {  // both included
        return low + int32_t(random() % (uint32_t(high - low) + 1));
    }

    // Shapes keep every corner-to-corner product of widths and heights below
    // 32768 and every width below 32768, as the 32-bit rules require.
    enum Shape { small, onAnEdge, tall, wide, oneOrTwoColumns, sliver, tiny, farAway, shapes };
    static constexpr const char* shapeNames[shapes] = {"small",  "on an edge", "tall and thin", "wide and flat",
                                                       "one or two columns", "a sliver", "tiny", "far away"};

    // By default the centre lies up to 60 pixels outside the screen with corners within 90 of it;
    // onAnEdge pins the centre within a few pixels of one chosen edge of the 320 by 240 screen.
    void corners(Shape shape, Corner k[3]) {
        int32_t cx = between(-60, 380), cy = between(-60, 300), rx = 90, ry = 90;
        switch (shape) {
        case small: break;
        case onAnEdge: {
            const int32_t edge = between(0, 3);
            cx = edge == 0 ? between(-3, 3) : edge == 1 ? between(316, 323) : between(0, 319);
            cy = edge == 2 ? between(-3, 3) : edge == 3 ? between(236, 243) : between(0, 239);
            rx = ry = 40;
            break;
        }
        case tall: rx = 1, ry = between(100, 5000); break;
        case wide: rx = between(100, 5000), ry = 1; break;
        case oneOrTwoColumns: {
            const int32_t x = between(-2, 320);
            // All three corners share column x or x + 1, giving spans of one or two columns.
            for (int i = 0; i < 3; i++) k[i] = {x + between(0, 1), cy + between(-60, 60), 0, 0};
            return;
        }
        case sliver: {
            // Any slope, the third corner a pixel off the line through the other two.
            k[0] = {cx, cy, 0, 0};
            k[1] = {cx + between(-90, 90), cy + between(-90, 90), 0, 0};
            k[2] = {(k[0].x + k[1].x) / 2 + between(-1, 1), (k[0].y + k[1].y) / 2 + between(-1, 1), 0, 0};
            return;
        }
        case tiny: rx = ry = 2; break;
        case farAway:
            // At least 110 pixels off either side of the screen, while staying within int16, which
            // place narrows x and y to.
            cx = between(0, 1) ? between(-32000, -200) : between(600, 32000);
            cy = between(-32000, 32000);
            break;
        default: break;
        }
        for (int i = 0; i < 3; i++) k[i] = {cx + between(-rx, rx), cy + between(-ry, ry), 0, 0};
    }

    // Texture corners: inside the picture, a few wraps around it, at the ends of
    // the 32-bit range, or spread as far apart as the rules allow (just under 2^23).
    enum Texture { inPicture, wrapping, extremeHigh, extremeLow, spread, textures };
    void texture(Texture kind, Corner k[3]) {
        // extremeHigh's base plus widest is exactly INT32_MAX, so its corners reach the top of the
        // range without overflowing; extremeLow starts at INT32_MIN.
        constexpr int32_t widest = (1 << 23) - 1;
        const int32_t base = kind == extremeHigh ? INT32_MAX - widest : kind == extremeLow ? INT32_MIN : 0;
        const int32_t centre = between(-(1 << 29), 1 << 29);
        for (int i = 0; i < 3; i++)
            for (int32_t* t : {&k[i].u, &k[i].v}) switch (kind) {
                case inPicture: *t = between(0, 65536); break;
                case wrapping: *t = between(-(1 << 20), 1 << 20); break;
                case extremeHigh:
                case extremeLow: *t = base + between(0, widest); break;
                default: *t = centre + between(-widest / 2, widest / 2); break;
                }
    }

    Clip clip(bool flat) {
        // Three times in four the full screen; otherwise a random box that may be empty. Flat
        // faces cap top and bottom at 239 because their bottom row is drawn.
        if (random() % 4 != 0) return {0, 319, 0, 239};  // as the model is built
        Clip c;
        c.left = between(0, 320);
        c.right = between(c.left, 320);
        c.top = between(0, flat ? 239 : 240);
        c.bottom = between(c.top, flat ? 239 : 240);
        return c;
    }
};

struct RasterReference : ::testing::Test {
    fixtures::GuardedScreen guarded;
    std::vector<uint16_t> texels = std::vector<uint16_t>(65536);
    Image texture;
    Mesh* mesh = nullptr;
    Reference reference{texels};
    Faces faces;

    void SetUp() override {
        // A one-face model, loaded only to obtain a Mesh; each test then writes its projections,
        // texture coordinates and clip directly.
        meshfix::AseModel face{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 2}}, {{0, 0}, {0, 0}, {0, 0}}, {{0, 1, 2}}};
        mesh = &meshfix::load(face);
        mesh->screen = &guarded.screen;
        for (size_t i = 0; i < texels.size(); i++) texels[i] = uint16_t(i);  // each texel names itself
        texture = fixtures::handImage(&guarded.screen, 256, 256, texels);
        mesh->texture = &texture;
        // Both screens start with the same non-uniform pattern and are never cleared, so a wrong
        // value, a stray write or a missed pixel leaves them different, including on a later face.
        for (size_t i = 0; i < reference.screen.size(); i++) reference.screen[i] = uint16_t(0xA5A5 + 7 * i);
        std::copy(reference.screen.begin(), reference.screen.end(), guarded.screen.pixels);
    }

    // Texture coordinates sit at a stride of 3 per corner, u then v; the clip goes to both sides
    // so they cut the same way.
    void place(const Corner k[3], const Clip& c) {
        for (int i = 0; i < 3; i++) {
            mesh->projX[i] = int16_t(k[i].x);
            mesh->projY[i] = int16_t(k[i].y);
            mesh->texVertices[3 * i] = k[i].u;
            mesh->texVertices[3 * i + 1] = k[i].v;
        }
        mesh->clipLeft = uint16_t(c.left);
        mesh->clipRight = uint16_t(c.right);
        mesh->clipTop = uint16_t(c.top);
        mesh->clipBottom = uint16_t(c.bottom);
        reference.clip = c;
    }

    static std::string describe(const Corner k[3], const Clip& c) {
        std::string s;
        for (int i = 0; i < 3; i++)
            s += "(" + std::to_string(k[i].x) + ", " + std::to_string(k[i].y) + " | " + std::to_string(k[i].u) +
                 ", " + std::to_string(k[i].v) + ") ";
        return s + "clip " + std::to_string(c.left) + ".." + std::to_string(c.right) + " x " +
               std::to_string(c.top) + ".." + std::to_string(c.bottom);
    }
};

constexpr int facesPerKind = 1000;  // for each shape and texture kind: 40000 faces

TEST_F(RasterReference, TexturedFacesMatchTheRules) {
    for (int shape = 0; shape < Faces::shapes; shape++)
        for (int kind = 0; kind < Faces::textures; kind++)
            for (int n = 0; n < facesPerKind; n++) {
                Corner k[3];
                faces.corners(Faces::Shape(shape), k);
                faces.texture(Faces::Texture(kind), k);
                // Mostly faces that face the viewer; the rest are skipped by both.
                const int32_t cross = (k[1].x - k[0].x) * (k[2].y - k[0].y) - (k[1].y - k[0].y) * (k[2].x - k[0].x);
                if (cross < 0 && faces.random() % 8 != 0) std::swap(k[1], k[2]);
                const Clip clip = faces.clip(false);
                place(k, clip);
                mesh->drawTextured();
                reference.drawTextured(k);
                // Whole screens are compared after every face, so the failure names the first face
                // that differs.
                const std::string diff = guarded.firstDifference(reference.screen.data());
                if (!diff.empty())
                    FAIL() << Faces::shapeNames[shape] << " face " << n << " texture kind " << kind << ": "
                           << describe(k, clip) << "\nfirst difference at " << diff;
            }
    // Guards are checked once, after all faces.
    EXPECT_TRUE(guarded.guardsClean()) << "written outside the screen";
    // The cases the walkers are prone to get wrong were all met, many times.
    EXPECT_GT(reference.oneColumnSpans, 100000);
    EXPECT_GT(reference.emptyUpperParts, 1000);
    EXPECT_GT(reference.emptyLowerParts, 1000);
    EXPECT_GT(reference.pixels, 5000000);
}

// With no texture kinds, each shape gets twice as many faces, 16000 in all; drawFlat culls
// nothing, so both windings are compared.
TEST_F(RasterReference, FlatFacesMatchTheRules) {
    for (int shape = 0; shape < Faces::shapes; shape++)
        for (int n = 0; n < 2 * facesPerKind; n++) {
            Corner k[3];
            faces.corners(Faces::Shape(shape), k);
            const Clip clip = faces.clip(true);
            // Components past their ranges spill into the next channel.
            const int32_t red = faces.between(0, 40), green = faces.between(0, 80), blue = faces.between(0, 40);
            place(k, clip);
            mesh->drawFlat(red, green, blue);
            reference.drawFlat(k, red, green, blue);
            const std::string diff = guarded.firstDifference(reference.screen.data());
            if (!diff.empty())
                FAIL() << Faces::shapeNames[shape] << " face " << n << " colour " << red << "," << green << ","
                       << blue << ": " << describe(k, clip) << "\nfirst difference at " << diff;
        }
}

}  // namespace
