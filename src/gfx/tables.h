// Lookup tables shared by the whole game: row offsets instead of multiplies, and
// sine/cosine in 8.8 fixed point so nothing after start-up needs floating point.
#pragma once
#include <cstdint>

constexpr int tableAngles = 628;  // angles are hundredths of a radian, 0..627
constexpr int tableRows = 512;

extern int32_t sinTable[tableAngles];    // trunc(256 * sin(i/100 - pi))
extern int32_t cosTable[tableAngles];    // trunc(256 * cos(i/100 - pi))
extern int32_t rowOffset320[tableRows];  // y * 320: a row of the screen or any 320-wide buffer
extern int32_t rowOffset512[tableRows];  // y * 512: a row of a horizon layer

void buildTables();
