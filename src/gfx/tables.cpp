#include "gfx/tables.h"

#include <cmath>

int32_t sinTable[tableAngles];
int32_t cosTable[tableAngles];
int32_t rowOffset320[tableRows];
int32_t rowOffset512[tableRows];

void buildTables() {
    // The start is pi cut after twelve decimals and the step is accumulated, not
    // multiplied: the tables hold exactly what this walk produces.
    double x = -3.141592653589;
    for (int i = 0; i < tableAngles; i++) {
        sinTable[i] = int32_t(std::sin(x) * 256.0);
        cosTable[i] = int32_t(std::cos(x) * 256.0);
        x = x + 0.01;
    }
    for (int y = 0; y < tableRows; y++) rowOffset320[y] = 320 * y;
    for (int y = 0; y < tableRows; y++) rowOffset512[y] = 512 * y;
}
