/*
 * Pins the falling present's arithmetic to exact values. Positions are 8.8 fixed point, so start
 * pixel 180 becomes 46080 and the whole pixel is x >> 8. The first test fixes which Random draws
 * construction takes and in what order; the others build through presentAt and set drift or spins
 * by hand, so the drawn values do not matter.
 */
#include "game/presents.h"
#include "game/random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

// A present at (px, py) with a chosen drift, bypassing rand().
static Present presentAt(int16_t px, int16_t py, int32_t vx = 0) {
    Random random;
    Present p(px, py, random);
    p.vx = vx;
    return p;
}

TEST(Present, ConstructionTakesFiveRandsInFieldOrder) {
    Random random;
    random.seed(1234);
    int r[6];
    for (int& v : r) v = random.next();
    random.seed(1234);
    // Reseeded to 1234, so the constructor sees r[0] to r[4] in turn, and r[5] still coming next
    // shows no sixth draw was taken.
    const Present p(180, 30, random);
    EXPECT_EQ(p.x, 180 * 256);
    EXPECT_EQ(p.y, 30 * 256);
    EXPECT_EQ(p.pitch, r[0] % 100);
    EXPECT_EQ(p.yaw, r[1] % 100);
    EXPECT_EQ(p.yawSpin, r[2] % 8 + 5);
    EXPECT_EQ(p.pitchSpin, r[3] % 8 + 5);
    EXPECT_EQ(p.vx, r[4] % 500 - 250);
    EXPECT_FALSE(p.done);
    EXPECT_EQ(random.next(), r[5]);  // exactly five taken
}

TEST(Present, NegativeStartPositionKeepsItsSign) {
    Random random;
    const Present p(-3, -1, random);
    EXPECT_EQ(p.x, -768);
    EXPECT_EQ(p.y, -256);
}

TEST(Present, DriftDeceleratesLeftUntilItLeavesTheBand) {
    Present p = presentAt(100, 30, -250);
    std::vector<int32_t> steps;
    for (int i = 0; i < 6; i++) {
        const int32_t before = p.x;
        p.update();
        steps.push_back(p.x - before);
    }
    // Each tick moves x by vx before vx drops by 2, so the first step is the starting -250, and
    // the drift stops changing once it reaches -256.
    EXPECT_EQ(steps, (std::vector<int32_t>{-250, -252, -254, -256, -256, -256}));
    EXPECT_EQ(p.vx, -256);

    // An odd start settles one faster.
    Present q = presentAt(100, 30, -249);
    for (int i = 0; i < 10; i++) q.update();
    EXPECT_EQ(q.vx, -257);
}

TEST(Present, RightwardDriftLasts125Ticks) {
    Present p = presentAt(100, 30, 249);
    // 249 drops by 2 each tick: 249, 247, ..., 1 are 125 positive steps, and tick 126 moves by -1.
    for (int tick = 1; tick <= 125; tick++) {
        const int32_t before = p.x;
        p.update();
        EXPECT_GT(p.x, before) << "tick " << tick;
    }
    const int32_t before = p.x;
    p.update();
    EXPECT_LT(p.x, before);
}

TEST(Present, FallsOnePixelAndSpinsEachTick) {
    Present p = presentAt(50, 30);
    p.pitch = 10, p.yaw = 20, p.pitchSpin = 5, p.yawSpin = 12;
    for (int i = 0; i < 3; i++) p.update();
    // y gains 256 per tick, 30 + 3 = 33 with no fraction; pitch is 10 + 3 × 5 = 25 and yaw 20 + 3
    // × 12 = 56.
    EXPECT_EQ(p.y >> 8, 33);
    EXPECT_EQ(p.y & 255, 0);
    EXPECT_EQ(p.pitch, 25);
    EXPECT_EQ(p.yaw, 56);
}

TEST(Present, HitTestIsStrictOnEveryEdge) {
    // Box (10, 20) - (40, 60); the centre is the integer part of x and y.
    struct Case { int16_t cx, cy; bool hit; };
    // Strict means 10 < cx < 40 and 20 < cy < 60, so each edge and one pixel past it miss.
    const Case cases[] = {
        {25, 40, true},  {11, 21, true},  {39, 59, true},
        {10, 40, false}, {40, 40, false}, {25, 20, false}, {25, 60, false},
        {9, 40, false},  {41, 40, false}, {25, 19, false}, {25, 61, false},
    };
    for (const Case& c : cases) {
        const Present p = presentAt(c.cx, c.cy);
        EXPECT_EQ(p.hitTest(10, 20, 40, 60), c.hit) << c.cx << "," << c.cy;
    }
}

TEST(Present, HitTestUsesTheFloorOfTheCentreAndSignedBounds) {
    Present p = presentAt(0, 5);
    p.x = -1;  // just left of pixel 0: centre -1
    EXPECT_TRUE(p.hitTest(-2, 0, 0, 10));
    EXPECT_FALSE(p.hitTest(-1, 0, 0, 10));
    p.x = 255;  // still pixel 0
    EXPECT_FALSE(p.hitTest(-2, 0, 0, 10));
    EXPECT_TRUE(p.hitTest(-1, 0, 1, 10));
}
