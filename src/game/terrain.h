// The snow slope under the skier: a 320 x 120 strip that scrolls one column to
// the right per tick, with a new column 0 grown from three sine waves.
//
// The pixels' columns are a ring: a step writes the new column over the oldest
// instead of moving 38 400 pixels one place (on the handheld's CPU that move
// was most of a tick, and a race ticks a world for every ghost). Column c of
// the strip as it looks, 0 the newest, is stored at (first() + c) mod 320; a
// strip that has taken a multiple of 320 steps, as every new game's has, is
// stored as it looks.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

constexpr int terrainWidth = 320;
constexpr int terrainRows = 120;

constexpr uint16_t terrainSky = 0xF81F;  // transparent wherever the strip is drawn or tested
constexpr uint16_t terrainSnow = 0xFFFF;

struct Terrain {
    uint32_t phase = 0;                                           // steps taken so far
    std::array<uint16_t, terrainWidth> heights{};                 // surface row of each column; 0 is newest
    std::array<uint16_t, terrainWidth * terrainRows> pixels{};    // RGB565, row by row, columns in a ring

    void step();

    // Where column 0 is stored.
    int first() const { return int((terrainWidth - phase % terrainWidth) % terrainWidth); }
    // The pixel at row `row`, column `column` of the strip as it looks.
    uint16_t at(int row, int column) const { return pixels[std::size_t(row * terrainWidth + stored(column))]; }
    uint16_t& at(int row, int column) { return pixels[std::size_t(row * terrainWidth + stored(column))]; }
    int stored(int column) const {
        const int c = first() + column;
        return c < terrainWidth ? c : c - terrainWidth;
    }

    // The strip as the game starts with it: 320 steps, so that the whole width
    // is slope before the first frame. Made once (it builds the tables it needs)
    // and copied into every new game.
    static const Terrain& prepared();

    bool operator==(const Terrain&) const = default;
};
