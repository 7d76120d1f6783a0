// Filling the model's triangles row by row: affinely textured with back faces
// culled (the game's), or in one flat colour (a debugging aid).
//
// Clipped rows and columns are skipped by jumping the interpolation straight to
// the first visible one, which lands on exactly the value that stepping there one
// row or pixel at a time would have reached, so the inside of a clipped face is the
// same as unclipped, and a face far off the screen costs nothing to walk.
#include "gfx/tables.h"
#include "mesh/divide.h"
#include "mesh/mesh.h"

#include <algorithm>
#include <utility>

namespace {

// A face corner in whole pixels with its 16.16 texture coordinates.
struct Corner {
    int32_t x, y, u, v;
};

// Change per screen row along an edge: x in 8.8 pixels, u and v in 16.16.
struct Step {
    int64_t x, u, v;
};

// Where an edge walker stands: x in 8.8 pixels, u and v in 16.16.
struct Walker {
    int64_t x, u, v;
    Walker at(const Step& s, int64_t rows) const { return {x + rows * s.x, u + rows * s.u, v + rows * s.v}; }
    void advance(const Step& s) {
        x += s.x;
        u += s.u;
        v += s.v;
    }
};

// Two rounds of three compare-exchanges; corners on the same row keep their order.
void sortByRow(Corner& a, Corner& b, Corner& c) {
    for (int round = 0; round < 2; round++) {
        if (a.y > b.y) std::swap(a, b);
        if (c.y < b.y) std::swap(b, c);
        if (c.y < a.y) std::swap(a, c);
    }
}

// A horizontal edge does not move. The 8.8 x step is 256 × dx / rows; dividing the
// 16.16 texture change by the row count gives its step directly.
Step edgeStep(const Corner& from, const Corner& to) {
    const int64_t rows = int64_t(to.y) - from.y;
    if (rows <= 0) return {0, 0, 0};
    return {divideTruncating(256 * (int64_t(to.x) - from.x), rows), divideTruncating(int64_t(to.u) - from.u, rows),
            divideTruncating(int64_t(to.v) - from.v, rows)};
}

// 8.8 flat-shading slope: 256 × dx / dy, 0 along a row.
int64_t flatSlope(const Corner& from, const Corner& to) {
    const int64_t rows = int64_t(to.y) - from.y;
    return rows == 0 ? 0 : 256 * (int64_t(to.x) - from.x) / rows;
}

}  // namespace

void Mesh::drawTextured() {
    if (!visible || !projected) return;
    const int32_t rowFirst = clipTop;
    const int32_t rowEnd = std::min<int32_t>(clipBottom, screen->height);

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
        const bool longFirst = topMid.x > topBot.x;
        const Walker fromTop{int64_t(a.x) * 256, a.u, a.v};
        const Walker fromMid{int64_t(b.x) * 256, b.u, b.v};

        // The long walker runs top to bottom; the short one top to middle, then
        // middle to bottom. The bottom corner's row is left to the face below.
        auto part = [&](const Walker& shortStart, const Step& shortStep, int32_t from, int32_t to) {
            const int32_t first = std::max(from, rowFirst), end = std::min(to, rowEnd);
            if (first >= end) return;
            Walker lw = fromTop.at(topBot, first - a.y), sw = shortStart.at(shortStep, first - from);
            for (int32_t row = first; row < end; row++) {
                const Walker &p = longFirst ? lw : sw, &q = longFirst ? sw : lw;
                texturedSpan(int32_t(p.x >> 8), row, int32_t(p.u), int32_t(p.v), int32_t(q.x >> 8),
                             int32_t(q.u), int32_t(q.v));
                lw.advance(topBot);
                sw.advance(shortStep);
            }
        };
        part(fromTop, topMid, a.y, b.y);
        part(fromMid, midBot, b.y, c.y);
    }
}

void Mesh::texturedSpan(int32_t xa, int32_t y, int32_t ua, int32_t va, int32_t xb, int32_t ub, int32_t vb) {
    // drawTextured clips its rows; this only keeps a stray caller inside the screen.
    if (y < 0 || y >= screen->height) return;
    if (xb < xa) {
        std::swap(xa, xb);
        std::swap(ua, ub);
        std::swap(va, vb);
    }
    int64_t du = 0, dv = 0;
    if (xb > xa) {
        du = divideTruncating(int64_t(ub) - ua, int64_t(xb) - xa);
        dv = divideTruncating(int64_t(vb) - va, int64_t(xb) - xa);
    }
    const int32_t first = std::max<int32_t>(xa, clipLeft);
    const int32_t last = std::min({xb, int32_t(clipRight) - 1, screen->width - 1});
    if (first > last) return;

    // Unsigned 32-bit coordinates wrap as the texture does; only bits 8..23 of u
    // and 8..15 of v reach the address.
    const uint64_t skipped = uint64_t(int64_t(first) - xa);
    uint32_t u = uint32_t(uint64_t(uint32_t(ua)) + skipped * uint64_t(du));
    uint32_t v = uint32_t(uint64_t(uint32_t(va)) + skipped * uint64_t(dv));
    const uint32_t stepU = uint32_t(du), stepV = uint32_t(dv);
    const uint16_t* texels = texture->pixels;
    uint16_t* row = screen->pixels + rowOffset320[y];
    // V runs up from the bottom row of the picture: subtracting a whole row per unit.
    for (int32_t x = first; x <= last; x++, u += stepU, v += stepV)
        row[x] = texels[((u >> 8) - (v & 0xFF00)) & 0xFFFF];
}

void Mesh::drawFlat(int32_t red, int32_t green, int32_t blue) {
    if (!visible || !projected) return;
    // flatSpan refuses rows outside these; not calling it for them saves the walk.
    const int32_t rowFirst = clipTop, rowLast = clipBottom;

    for (uint32_t n = 0; n < faceCount; n++) {
        Corner k[3];
        for (int c = 0; c < 3; c++) {
            const uint16_t i = faces[3 * n + c];
            k[c] = {projX[i], projY[i], 0, 0};
        }
        Corner &a = k[0], &b = k[1], &c = k[2];
        sortByRow(a, b, c);
        const int64_t topMid = flatSlope(a, b), topBot = flatSlope(a, c), midBot = flatSlope(b, c);
        auto along = [](const Corner& from, int64_t slope, int32_t row) {
            return int32_t(from.x + ((256 * (int64_t(row) - from.y) * slope) >> 16));
        };
        // Both parts fill the middle row, and the bottom row is filled too.
        for (int32_t row = std::max(a.y, rowFirst); row <= std::min(b.y, rowLast); row++)
            flatSpan(along(a, topMid, row), along(a, topBot, row), row, red, green, blue);
        for (int32_t row = std::max(b.y, rowFirst); row <= std::min(c.y, rowLast); row++)
            flatSpan(along(b, midBot, row), along(a, topBot, row), row, red, green, blue);
    }
}

void Mesh::flatSpan(int32_t xa, int32_t xb, int32_t y, int32_t red, int32_t green, int32_t blue) {
    if (y < clipTop || y > clipBottom || y >= screen->height) return;
    int32_t left = std::min(xa, xb), right = std::max(xa, xb);
    if (right <= left) return;
    // Not masked: a component out of its range spills into its neighbour.
    const uint16_t colour = uint16_t(uint32_t(red) << 11 | uint32_t(green) << 5 | uint32_t(blue));
    left = std::max<int32_t>(left, clipLeft);
    right = std::min({right, int32_t(clipRight), screen->width});
    uint16_t* row = screen->pixels + rowOffset320[y];
    for (int32_t x = left; x < right; x++) row[x] = colour;
}
