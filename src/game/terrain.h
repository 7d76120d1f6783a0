// The snow slope under the skier: a 320 x 120 strip that scrolls one column to
// the right per tick, with a new column 0 grown from three sine waves.
#pragma once
#include <array>
#include <cstdint>

constexpr int terrainWidth = 320;
constexpr int terrainRows = 120;

constexpr uint16_t terrainSky = 0xF81F;  // transparent wherever the strip is drawn or tested
constexpr uint16_t terrainSnow = 0xFFFF;

struct Terrain {
    uint32_t phase = 0;                                           // steps taken so far
    std::array<uint16_t, terrainWidth> heights{};                 // surface row of each column; 0 is newest
    std::array<uint16_t, terrainWidth * terrainRows> pixels{};    // RGB565, row by row

    void step();

    // The strip as the game starts with it: 320 steps, so that the whole width
    // is slope before the first frame. Made once (it builds the tables it needs)
    // and copied into every new game.
    static const Terrain& prepared();

    bool operator==(const Terrain&) const = default;
};
