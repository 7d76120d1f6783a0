// A corner of a face on the screen, shared by the textured fill and the flat one.
#pragma once
#include <cstdint>
#include <utility>

// A face corner in whole pixels with its 16.16 texture coordinates.
struct Corner {
    int32_t x, y, u, v;
};

// Two rounds of three compare-exchanges; corners on the same row keep their order.
inline void sortByRow(Corner& a, Corner& b, Corner& c) {
    for (int round = 0; round < 2; round++) {
        if (a.y > b.y) std::swap(a, b);
        if (c.y < b.y) std::swap(b, c);
        if (c.y < a.y) std::swap(a, c);
    }
}
