// The presents tumbling out of Santa's sleigh: points that drift sideways, fall a
// pixel per tick and spin, kept by value in release order.
#pragma once
#include "game/random.h"

#include <cstdint>

struct Present {
    int32_t vx;  // 8.8 fixed point, pixels per tick
    int32_t x;   // centre, 8.8 fixed point
    int32_t y;
    int16_t pitch;  // hundredths of a radian, left unreduced
    int16_t yaw;
    int16_t yawSpin;
    int16_t pitchSpin;
    bool done;  // caught or landed: removed at its next turn in the walk

    // A new present draws its spin and drift from the game's generator.
    Present(int16_t x, int16_t y, Random& random);
    void update();
    // Whether the centre lies strictly inside the box.
    bool hitTest(int16_t left, int16_t top, int16_t right, int16_t bottom) const;

    bool operator==(const Present&) const = default;
};
