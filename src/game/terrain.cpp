#include "game/terrain.h"

#include "gfx/tables.h"

#include <cstring>

// The four rows just above the surface, from the surface upward: light to dark,
// so the snow gets a soft rim against the sky.
static constexpr uint16_t edgeShades[4] = {0xF79E, 0xCE59, 0xA514, 0x7C6F};

static int32_t wave(uint32_t angle, int32_t amplitude) {
    return (amplitude * sinTable[angle % tableAngles]) >> 16;
}

void Terrain::step() {
    const uint32_t n = ++phase;

    // The oldest column's place takes the new one; the heights, 320 of them, move.
    uint16_t* column = pixels.data() + first();
    std::memmove(heights.data() + 1, heights.data(), (terrainWidth - 1) * sizeof heights[0]);

    // Amplitudes 5, 8 and 7 rows (x256), advancing 0.06, 0.02 and 0.05 rad per step.
    const int32_t h = 92 + wave(6 * n, 1280) + wave(2 * n, 2048) + wave(5 * n, 1792);
    heights[0] = uint16_t(h);

    // h stays within 74..107, so the rim rows h-4..h-1 are always inside the strip.
    for (int row = 0; row < h; row++) column[rowOffset320[row]] = terrainSky;
    for (int row = h; row < terrainRows; row++) column[rowOffset320[row]] = terrainSnow;
    for (int k = 0; k < 4; k++) column[rowOffset320[h - 1 - k]] = edgeShades[k];
}

const Terrain& Terrain::prepared() {
    // A function's static is made once, even when games start on several threads.
    static const Terrain strip = [] {
        buildTables();
        Terrain t;
        for (int i = 0; i < terrainWidth; i++) t.step();
        return t;
    }();
    return strip;
}
