// The presents tumbling out of Santa's sleigh: points that drift sideways, fall a
// pixel per tick and spin, kept by value in release order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct Present {
    int32_t vx;  // 8.8 fixed point, pixels per tick
    int32_t x;   // centre, 8.8 fixed point
    int32_t y;
    int16_t pitch;  // hundredths of a radian, left unreduced
    int16_t yaw;
    int16_t yawSpin;
    int16_t pitchSpin;
    bool done;  // caught or landed: removed at its next turn in the walk

    Present(int16_t x, int16_t y);
    void update();
    // Whether the centre lies strictly inside the box.
    bool hitTest(int16_t left, int16_t top, int16_t right, int16_t bottom) const;
};

// A vector's storage is released by its destructor when the process exits.
extern std::vector<Present> PresentList;
extern size_t presentCursor;  // the element being processed by the walk or the drawing loop
