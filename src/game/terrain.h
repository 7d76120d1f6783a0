// The snow slope under the skier: a 320 x 120 strip that scrolls one column to
// the right per tick, with a new column 0 grown from three sine waves.
#pragma once
#include <cstdint>

constexpr int terrainWidth = 320;
constexpr int terrainRows = 120;

constexpr uint16_t terrainSky = 0xF81F;  // transparent wherever the strip is drawn or tested
constexpr uint16_t terrainSnow = 0xFFFF;

extern uint32_t terrainPhase;                              // steps taken so far
extern uint16_t terrainHeights[terrainWidth];              // surface row of each column; 0 is newest
extern uint16_t terrainPixels[terrainWidth * terrainRows];  // RGB565, row by row

void terrainStep();
