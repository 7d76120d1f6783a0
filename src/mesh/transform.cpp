// Rotating and projecting the model: integer arithmetic and table lookups only.
#include "gfx/tables.h"
#include "mesh/mesh.h"

namespace {

constexpr int64_t focalLength = 51200;  // 200 pixels, in 8.8
constexpr uint16_t white = 0xFFFF;

// Callers let their angle counters run on, so the reduced angle is kept. A negative
// one (the game never makes any) lands in 0..627 too, never before the tables.
int16_t reduceAngle(int16_t angle) {
    const int r = angle % tableAngles;
    return int16_t(r < 0 ? r + tableAngles : r);
}

}  // namespace

void Mesh::transform() {
    if (!visible) return;
    pitch = reduceAngle(pitch);
    yaw = reduceAngle(yaw);
    projected = 1;
    if (vertexCount == 0) return;

    // 64-bit throughout: the same numbers as 32 bits wherever those do not
    // overflow, and no undefined results for a far-flung model or offset.
    const int64_t sp = sinTable[pitch], cp = cosTable[pitch];
    const int64_t sw = sinTable[yaw], cw = cosTable[yaw];
    const int64_t moveX = int64_t(offsetX) * 256, moveY = int64_t(offsetY) * 256;
    const int64_t eye = int64_t(depth) * 256;
    const int64_t placeX = int64_t(centerX) * 256, placeY = int64_t(centerY) * 256;

    const int32_t* v = vertices;
    for (uint32_t i = 0; i < vertexCount; i++, v += 3) {
        const int64_t x = v[0] + moveX, y = v[1] + moveY, z = v[2];
        // Each product is shifted on its own, before the sum, as the tables are 8.8.
        const int64_t y1 = (cp * y >> 8) - (sp * z >> 8);
        const int64_t z1 = (sp * y >> 8) + (cp * z >> 8);
        const int64_t x2 = (sw * y1 >> 8) + (cw * x >> 8);
        const int64_t y2 = (cw * y1 >> 8) - (sw * x >> 8);
        const int64_t d = y2 - eye;
        if (d <= 0) {
            // At or behind the eye there is no sensible picture of the model.
            projected = 0;
            projX[i] = centerX;
            projY[i] = centerY;
            continue;
        }
        // Truncated division first, then rounded down onto the pixel grid.
        projX[i] = int16_t((focalLength * x2 / d + placeX) >> 8);
        projY[i] = int16_t((focalLength * z1 / d + placeY) >> 8);
    }
}

void Mesh::plotVertices() {
    if (!visible || !projected) return;
    for (uint32_t i = 0; i < vertexCount; i++) {
        const int32_t x = projX[i], y = projY[i];
        if (x < 0 || x >= screen->width || y < 0 || y >= screen->height) continue;
        screen->pixels[rowOffset320[y] + x] = white;
    }
}
