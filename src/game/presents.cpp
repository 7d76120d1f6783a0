#include "game/presents.h"

// The draws are separate statements so that their order is fixed: the same
// seed must give the same presents on every build.
Present::Present(int16_t px, int16_t py, Random& random) : x(px * 256), y(py * 256), done(false) {
    pitch = int16_t(random.next() % 100);
    yaw = int16_t(random.next() % 100);
    yawSpin = int16_t(random.next() % 8 + 5);
    pitchSpin = int16_t(random.next() % 8 + 5);
    vx = random.next() % 500 - 250;
}

// Every present is pulled to the left until its drift leaves the band -255..255,
// then keeps drifting at about one pixel per tick.
void Present::update() {
    x += vx;
    if (vx >= -255 && vx <= 255) vx -= 2;
    yaw = int16_t(yaw + yawSpin);
    pitch = int16_t(pitch + pitchSpin);
    y += 256;
}

bool Present::hitTest(int16_t left, int16_t top, int16_t right, int16_t bottom) const {
    const int16_t cx = int16_t(x >> 8), cy = int16_t(y >> 8);
    return left < cx && cx < right && top < cy && cy < bottom;
}
