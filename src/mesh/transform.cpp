// Rotating and projecting the model: integer arithmetic and table lookups only.
#include "gfx/tables.h"
#include "mesh/mesh.h"

namespace {

constexpr int64_t focalLength = 51200;  // 200 pixels, in 8.8

// Callers let their angle counters run on, so the reduced angle is kept. A negative
// one (the game never makes any) lands in 0..627 too, never before the tables.
int16_t reduceAngle(int16_t angle) {
    const int r = angle % tableAngles;
    return int16_t(r < 0 ? r + tableAngles : r);
}

// The angles' table values and where the eye and the screen centre are, in 8.8.
struct View {
    int32_t sp, cp, sw, cw, eye, placeX, placeY;
};

// The model's own coordinates are a few thousand (8.8): in 32 bits, where no
// product can overflow, they turn and project to the 64-bit results in single
// instructions on the handheld, which does 64-bit arithmetic in pairs of them
// and divides 64-bit numbers in a library routine three times as long.
constexpr int32_t narrowReach = 1 << 20;                     // |coordinate| and |offset| below this
constexpr int32_t narrowQuotient = INT32_MAX / focalLength;  // |x2|, |z1| up to this divide in 32 bits
bool narrow(int32_t n, int32_t reach) { return n > -reach && n < reach; }

// Truncated division first, then rounded down onto the pixel grid. The sum is
// taken as unsigned 32 bits, which keeps the bits a 16-bit result is made of.
int16_t onScreen(int64_t n, int64_t d, int32_t place) {
    return int16_t(int32_t(uint32_t(focalLength * n / d) + uint32_t(place)) >> 8);
}
int16_t onScreen(int32_t n, int32_t d, int32_t place) {
    if (!narrow(n, narrowQuotient + 1)) return onScreen(int64_t(n), int64_t(d), place);
    return int16_t(int32_t(uint32_t(int32_t(focalLength) * n / d) + uint32_t(place)) >> 8);
}

// Turns a vertex by pitch about x, then by yaw about z, and projects it, in
// integers of type T; false at or behind the eye, where there is no sensible
// picture of the model. Each product is shifted on its own, before the sum, as
// the tables are 8.8.
template <typename T>
bool project(T x, T y, T z, const View& w, int16_t& column, int16_t& row) {
    const T y1 = (w.cp * y >> 8) - (w.sp * z >> 8);
    const T z1 = (w.sp * y >> 8) + (w.cp * z >> 8);
    const T x2 = (w.sw * y1 >> 8) + (w.cw * x >> 8);
    const T y2 = (w.cw * y1 >> 8) - (w.sw * x >> 8);
    const T d = y2 - w.eye;
    if (d <= 0) return false;
    column = onScreen(x2, d, w.placeX);
    row = onScreen(z1, d, w.placeY);
    return true;
}

}  // namespace

void Mesh::transform() {
    pitch = reduceAngle(pitch);
    yaw = reduceAngle(yaw);
    projected = 1;
    if (vertexCount == 0) return;

    const View view{sinTable[pitch], cosTable[pitch], sinTable[yaw],    cosTable[yaw],
                    depth * 256,     centerX * 256,   centerY * 256};
    const int32_t moveX = offsetX * 256, moveY = offsetY * 256;
    const bool narrowMove = narrow(moveX, narrowReach) && narrow(moveY, narrowReach);

    const int32_t* v = vertices;
    for (uint32_t i = 0; i < vertexCount; i++, v += 3) {
        // 64-bit for a far-flung vertex or offset: no undefined results.
        const bool seen =
            narrowMove && narrow(v[0], narrowReach) && narrow(v[1], narrowReach) && narrow(v[2], narrowReach)
                ? project<int32_t>(v[0] + moveX, v[1] + moveY, v[2], view, projX[i], projY[i])
                : project<int64_t>(int64_t(v[0]) + moveX, int64_t(v[1]) + moveY, v[2], view, projX[i], projY[i]);
        if (!seen) {
            projected = 0;
            projX[i] = centerX;
            projY[i] = centerY;
        }
    }
}
