// Debugging aids for the model, which the game never calls: its triangles in
// one flat colour, and its projected corners as white dots. They live in the
// drawing aids library with their tests.
#include "gfx/tables.h"
#include "mesh/corner.h"
#include "mesh/mesh.h"

#include <algorithm>

namespace {

constexpr uint16_t white = 0xFFFF;

// 8.8 flat-shading slope: 256 × dx / dy, 0 along a row.
int64_t flatSlope(const Corner& from, const Corner& to) {
    const int64_t rows = int64_t(to.y) - from.y;
    return rows == 0 ? 0 : 256 * (int64_t(to.x) - from.x) / rows;
}

}  // namespace

void Mesh::drawFlat(int32_t red, int32_t green, int32_t blue) {
    if (!projected) return;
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

void Mesh::plotVertices() {
    if (!projected) return;
    for (uint32_t i = 0; i < vertexCount; i++) {
        const int32_t x = projX[i], y = projY[i];
        if (x < 0 || x >= screen->width || y < 0 || y >= screen->height) continue;
        screen->pixels[rowOffset320[y] + x] = white;
    }
}
