// Filling the model's triangles row by row, affinely textured, with back faces
// culled. (The flat-colour fill, a debugging aid, is in flat.cpp.)
//
// Clipped rows and columns are skipped by jumping the interpolation straight to
// the first visible one, which lands on exactly the value that stepping there one
// row or pixel at a time would have reached, so the inside of a clipped face is the
// same as unclipped, and a face far off the screen costs nothing to walk.
#include "gfx/tables.h"
#include "mesh/corner.h"
#include "mesh/divide.h"
#include "mesh/mesh.h"

#include <algorithm>
#include <utility>

namespace {


// The walkers and spans add their steps up in unsigned 32-bit arithmetic: the sum
// wraps, and lands on the true value wherever that fits in 32 bits, as every
// position and texture coordinate they use does (it lies between two corners).
// So the steps too are kept as 32 bits that wrap, and the 64-bit arithmetic the
// handheld does in pairs of instructions is left to corners more than 2^31 apart.

// (to - from) / count truncated toward zero for u and v, count > 0: the steps of
// the texture along an edge or a span. Counts beyond the reciprocals' (a face or
// span that long is rare) go the wide way too.
struct TextureSteps {
    uint32_t u, v;
};
[[gnu::noinline]] TextureSteps wideSteps(uint32_t fromU, uint32_t fromV, uint32_t toU, uint32_t toV, uint32_t count) {
    const auto step = [count](uint32_t from, uint32_t to) {
        return uint32_t(divideTruncating(int64_t(int32_t(to)) - int32_t(from), int64_t(count)));
    };
    return {step(fromU, toU), step(fromV, toV)};
}
inline TextureSteps textureSteps(uint32_t fromU, uint32_t fromV, uint32_t toU, uint32_t toV, uint32_t count) {
    int32_t du, dv;
    if (count > reciprocalDivisors || __builtin_sub_overflow(int32_t(toU), int32_t(fromU), &du) ||
        __builtin_sub_overflow(int32_t(toV), int32_t(fromV), &dv))
        return wideSteps(fromU, fromV, toU, toV, count);
    return {uint32_t(divideTruncating(du, int32_t(count))), uint32_t(divideTruncating(dv, int32_t(count)))};
}

// Change per screen row along an edge: x in 8.8 pixels, u and v in 16.16.
struct Step {
    uint32_t x, u, v;
};

// Where an edge walker stands: x in 8.8 pixels, u and v in 16.16.
struct Walker {
    uint32_t x, u, v;
    Walker at(const Step& s, uint32_t rows) const { return {x + rows * s.x, u + rows * s.u, v + rows * s.v}; }
    void advance(const Step& s) {
        x += s.x;
        u += s.u;
        v += s.v;
    }
    int32_t column() const { return int32_t(x) >> 8; }
};

// A horizontal edge does not move. The 8.8 x step is 256 × dx / rows (corners
// are 16-bit, so that fits); dividing the 16.16 texture change by the row count
// gives its step directly.
Step edgeStep(const Corner& from, const Corner& to) {
    const int32_t rows = to.y - from.y;
    if (rows <= 0) return {0, 0, 0};
    const TextureSteps t =
        textureSteps(uint32_t(from.u), uint32_t(from.v), uint32_t(to.u), uint32_t(to.v), uint32_t(rows));
    return {uint32_t(divideTruncating(256 * (to.x - from.x), rows)), t.u, t.v};
}

// The columns of one row a span may write, and where its texels come from.
struct SpanTarget {
    uint16_t* row;
    const uint16_t* texels;
    int32_t left, right;  // both included
};

// Columns xa to xb of the target row, both included, in either order. Clipped
// columns are stepped over in one multiply; a span wholly outside is not set up.
[[gnu::always_inline]] inline void span(const SpanTarget& t, int32_t xa, uint32_t ua, uint32_t va, int32_t xb,
                                        uint32_t ub, uint32_t vb) {
    if (xb < xa) {
        std::swap(xa, xb);
        std::swap(ua, ub);
        std::swap(va, vb);
    }
    const int32_t first = std::max(xa, t.left), last = std::min(xb, t.right);
    if (first > last) return;
    const uint32_t width = uint32_t(xb) - uint32_t(xa);
    const auto [du, dv] = width != 0 ? textureSteps(ua, va, ub, vb, width) : TextureSteps{0, 0};
    // Only bits 8..23 of u and 8..15 of v reach the address, so the sums may wrap.
    const uint32_t skipped = uint32_t(first) - uint32_t(xa);
    uint32_t u = ua + skipped * du, v = va + skipped * dv;
    // V runs up from the bottom row of the picture: subtracting a whole row per unit.
    for (int32_t x = first; x <= last; x++, u += du, v += dv)
        t.row[x] = t.texels[((u >> 8) - (v & 0xFF00)) & 0xFFFF];
}

// Rows first to end - 1 of one part of a face, between the long and the short
// walker. Which of them gives each span its first end is fixed for the face and
// matters only where both ends fall in one column; as a constant it lets both
// walkers stay in registers.
template <bool longFirst>
void walkRows(SpanTarget target, int32_t first, int32_t end, Walker lw, const Step& lStep, Walker sw,
              const Step& sStep) {
    const int32_t nextRow = rowOffset320[1];
    for (int32_t row = first; row < end; row++, target.row += nextRow) {
        const Walker &p = longFirst ? lw : sw, &q = longFirst ? sw : lw;
        span(target, p.column(), p.u, p.v, q.column(), q.u, q.v);
        lw.advance(lStep);
        sw.advance(sStep);
    }
}

}  // namespace

void Mesh::drawTextured() {
    if (!projected) return;
    const int32_t rowFirst = clipTop;
    const int32_t rowEnd = std::min<int32_t>(clipBottom, screen->height);
    const int32_t left = clipLeft, right = std::min(int32_t(clipRight) - 1, screen->width - 1);

    for (uint32_t n = 0; n < faceCount; n++) {
        Corner k[3];
        for (int c = 0; c < 3; c++) {
            const uint16_t i = faces[3 * n + c];
            k[c].x = projX[i];
            k[c].y = projY[i];
        }
        Corner &a = k[0], &b = k[1], &c = k[2];
        // Only faces running clockwise on screen (rows grow downwards) face us;
        // the texture is looked up only for those, about half of the model.
        const int64_t cross = int64_t(b.x - a.x) * (c.y - a.y) - int64_t(b.y - a.y) * (c.x - a.x);
        if (cross <= 0) continue;
        for (int c = 0; c < 3; c++) {
            const uint16_t t = texFaces[3 * n + c];
            k[c].u = texVertices[3 * t];
            k[c].v = texVertices[3 * t + 1];
        }

        sortByRow(a, b, c);  // now a is the top, b the middle, c the bottom corner
        const Step topMid = edgeStep(a, b), topBot = edgeStep(a, c), midBot = edgeStep(b, c);
        const bool longFirst = int32_t(topMid.x) > int32_t(topBot.x);
        const Walker fromTop{uint32_t(a.x) * 256, uint32_t(a.u), uint32_t(a.v)};
        const Walker fromMid{uint32_t(b.x) * 256, uint32_t(b.u), uint32_t(b.v)};

        // The long walker runs top to bottom; the short one top to middle, then
        // middle to bottom. The bottom corner's row is left to the face below.
        auto part = [&](const Walker& shortStart, const Step& shortStep, int32_t from, int32_t to) {
            const int32_t first = std::max(from, rowFirst), end = std::min(to, rowEnd);
            if (first >= end) return;
            const Walker lw = fromTop.at(topBot, uint32_t(first - a.y));
            const Walker sw = shortStart.at(shortStep, uint32_t(first - from));
            const SpanTarget target{screen->pixels + rowOffset320[first], texture->pixels, left, right};
            if (longFirst)
                walkRows<true>(target, first, end, lw, topBot, sw, shortStep);
            else
                walkRows<false>(target, first, end, lw, topBot, sw, shortStep);
        };
        part(fromTop, topMid, a.y, b.y);
        part(fromMid, midBot, b.y, c.y);
    }
}

void Mesh::texturedSpan(int32_t xa, int32_t y, int32_t ua, int32_t va, int32_t xb, int32_t ub, int32_t vb) {
    // drawTextured clips its rows; this only keeps a stray caller inside the screen.
    if (y < 0 || y >= screen->height) return;
    const SpanTarget target{screen->pixels + rowOffset320[y], texture->pixels, clipLeft,
                            std::min(int32_t(clipRight) - 1, screen->width - 1)};
    span(target, xa, uint32_t(ua), uint32_t(va), xb, uint32_t(ub), uint32_t(vb));
}
