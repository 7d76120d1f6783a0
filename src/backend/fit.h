// The 320 x 240 picture on a screen of another size: the largest whole multiple
// of it that fits (at least one), centred, the rest left black. A whole
// multiple keeps every game pixel a square block of screen pixels; anything
// between would draw some pixels a row or column wider than their neighbours.
#pragma once
#include <algorithm>
#include <cstdint>

struct Fit {
    int32_t x, y;   // the picture's top left corner on the screen
    int32_t scale;  // screen pixels per game pixel, each way

    static constexpr Fit of(int32_t screenWidth, int32_t screenHeight, int32_t width, int32_t height) {
        const int32_t scale = std::max<int32_t>(1, std::min(screenWidth / width, screenHeight / height));
        return {(screenWidth - width * scale) / 2, (screenHeight - height * scale) / 2, scale};
    }
};
