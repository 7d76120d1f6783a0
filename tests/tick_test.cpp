// The fixed-step tick over a fake clock, a hand-made terrain strip and small
// in-memory sprites.
#include "fake_platform.h"
#include "game/frame.h"
#include "game/objects.h"
#include "game/session.h"
#include "game/tick.h"
#include "gfx/tables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Tick : ::testing::Test {
    Session g;
    int framesShown = 0;

    void SetUp() override {
        FakePlatform::install();
        // Level ground at row 100 everywhere and an all-sky picture: the skier
        // stands at y 170 and nothing lands unless a test paints it.
        g.terrain.phase = 0;
        for (uint16_t& h : g.terrain.heights) h = 100;
        for (uint16_t& p : g.terrain.pixels) p = terrainSky;
    }
    void TearDown() override { FakePlatform::uninstall(); }

    void frame() { framesShown += runFrame(g, FakePlatform::now); }

    // The tick scrolls the strip one column right before it tests presents, so
    // what a test wants seen at column c is painted at c - 1 (c >= 1).
    void paintSeen(int row, int column, uint16_t colour = terrainSnow) {
        g.terrain.at(row, column - 1) = colour;
    }
    // Likewise heights sampled at column c come from column c - 1.
    void groundSeen(int column, uint16_t height) { g.terrain.heights[column - 1] = height; }

    // A present whose centre will be (px, py) after its next update, with no drift.
    Present& dropAt(int32_t px, int32_t py) {
        Present p(0, 0, g.random);
        p.x = px * 256;
        p.y = (py - 1) * 256;
        p.vx = 0;
        g.presents.push_back(p);
        return g.presents.back();
    }
    void play() { g.screenState = ScreenState::play; }
};

// ---- runFrame timing ----

TEST_F(Tick, NoTickDueWaitsOneMillisecondAndShowsNothing) {
    for (uint32_t now : {0u, 999u, 1000u}) {
        g.nextTickTime = 1000;
        FakePlatform::now = now;
        FakePlatform::delays = 0;
        frame();
        EXPECT_EQ(FakePlatform::delays, 1u) << now;
        EXPECT_EQ(g.tickCount, 0u) << now;
        EXPECT_EQ(g.nextTickTime, 1000u) << now;
    }
    EXPECT_EQ(framesShown, 0);
}

TEST_F(Tick, CatchUpRunsEveryDueTickBeforeOneFrame) {
    // From a clock start 175 ms ago, ticks were due at 0, 50, 100 and 150.
    FakePlatform::now = 175;
    frame();
    EXPECT_EQ(g.tickCount, 4u);
    EXPECT_EQ(g.nextTickTime, 200u);
    EXPECT_EQ(FakePlatform::musicUpdates, 4);
    EXPECT_EQ(framesShown, 1);
    EXPECT_EQ(FakePlatform::delays, 0u);

    // Exactly at the next due time nothing is due yet; one past it, one tick.
    FakePlatform::now = 200;
    frame();
    EXPECT_EQ(g.tickCount, 4u);
    FakePlatform::now = 201;
    frame();
    EXPECT_EQ(g.tickCount, 5u);
    EXPECT_EQ(framesShown, 2);

    // A long stall is caught up in full, with no cap.
    FakePlatform::now = 250 + 60 * 1000;
    frame();
    EXPECT_EQ(g.tickCount, 5u + 1200u);
    EXPECT_EQ(g.nextTickTime, 250u + 60 * 1000);
    EXPECT_EQ(framesShown, 3);
}

// While paused the due ticks go by unplayed: a frame is still drawn whenever one
// falls due, and when the pause ends play resumes one tick per 50 ms, with no
// burst for the time spent paused.
TEST_F(Tick, PausedShowsFramesWithoutTicksThenResumesWithoutABurst) {
    FakePlatform::now = 175;
    frame();
    ASSERT_EQ(g.tickCount, 4u);
    ASSERT_EQ(g.nextTickTime, 200u);

    g.paused = true;
    struct Step { uint32_t now; int frames; uint32_t nextTickTime; } steps[] = {
        {201, 2, 250}, {230, 2, 250}, {250, 2, 250}, {251, 3, 300}, {420, 4, 450}, {450, 4, 450},
    };
    for (const Step& s : steps) {
        FakePlatform::now = s.now;
        frame();
        EXPECT_EQ(framesShown, s.frames) << "at " << s.now;
        EXPECT_EQ(g.nextTickTime, s.nextTickTime) << "at " << s.now;
    }
    EXPECT_EQ(g.tickCount, 4u);
    EXPECT_EQ(FakePlatform::musicUpdates, 4);

    g.paused = false;
    for (uint32_t now = 451, ticks = 5; now < 700; now += 50, ticks++) {
        FakePlatform::now = now;
        frame();
        EXPECT_EQ(g.tickCount, ticks) << "at " << now;
    }
}

TEST_F(Tick, APauseOfMinutesCostsNoTicksWhenItEnds) {
    FakePlatform::now = 1001;
    frame();
    g.screenState = 0;
    const uint32_t ticksBefore = g.tickCount;
    g.presents.push_back(Present(100, 150, g.random));
    const Present before = g.presents[0];

    g.paused = true;
    for (uint32_t now = 2000; now <= 1001 + 5 * 60 * 1000; now += 7000) {
        FakePlatform::now = now;
        frame();
    }
    FakePlatform::now = 1001 + 5 * 60 * 1000;  // five minutes, the last stretch in one step
    frame();
    EXPECT_EQ(g.tickCount, ticksBefore);
    g.paused = false;
    FakePlatform::now += 50;
    frame();
    EXPECT_EQ(g.tickCount, ticksBefore + 1);
    ASSERT_EQ(g.presents.size(), 1u);
    EXPECT_EQ(g.presents[0].y, before.y + 256);  // one pixel of fall, not six thousand
    EXPECT_EQ(g.misses, 0);
}

// ---- the skier ----

TEST_F(Tick, ClampThenSteerThenSampleAtTheNewPosition) {
    g.playerX = 300;
    g.steer = 1;
    groundSeen(291, 84);
    groundSeen(304, 95);
    groundSeen(317, 80);
    runTick(g, g.steer);
    EXPECT_EQ(g.playerX, 291);
    EXPECT_EQ(g.handSpeed, -60);
    EXPECT_EQ(g.playerY, 95 + 70);
    EXPECT_EQ(g.parallaxY, (84 + 95 + 80) / 3 + 70);
    EXPECT_EQ(g.frames.skis, 4);
    EXPECT_EQ(g.frames.skis, 4);
}

TEST_F(Tick, ClampsAndSteering) {
    struct Case { int16_t x, steer, endX, handSpeed; } cases[] = {
        {300, 1, 291, -60}, {286, 0, 285, 30}, {285, 1, 291, -60},
        {5, -1, 6, 60},     {9, 0, 10, 30},    {10, -1, 6, 60},
        {200, 2, 200, 30},  {200, -2, 200, 30},
    };
    for (const Case& c : cases) {
        g.playerX = c.x;
        g.steer = c.steer;
        runTick(g, g.steer);
        EXPECT_EQ(g.playerX, c.endX) << c.x << " steer " << c.steer;
        EXPECT_EQ(g.handSpeed, c.handSpeed) << c.x << " steer " << c.steer;
    }
}

TEST_F(Tick, SkiFrameFollowsTheSlope) {
    struct Case { uint16_t left, right, frame; } cases[] = {
        {100, 100, 3},
        {78, 100, 0},   // pct 77: (77 - 80) / 6 truncates to 0, not -1
        {82, 100, 0}, {88, 100, 1}, {95, 100, 2}, {107, 100, 4}, {105, 95, 5},
        {100, 86, 6}, {107, 87, 6},  // 7 is shown as 6
        {107, 80, 6},
    };
    for (const Case& c : cases) {
        g.playerX = 100;
        groundSeen(100, c.left);
        groundSeen(126, c.right);
        runTick(g, g.steer);
        EXPECT_EQ(g.frames.skis, c.frame) << c.left << "/" << c.right;
        EXPECT_EQ(g.frames.skis, c.frame) << c.left << "/" << c.right;
    }
}

TEST_F(Tick, SteepGroundPullsTheSkierDownhill) {
    // Ground (left, right) giving ski frame 0, 3 or 6.
    struct Ground { uint16_t left, right; };
    const Ground fallsRight{82, 100}, level{100, 100}, fallsLeft{100, 86};
    struct Case { const char* what; Ground g; int16_t steer; bool evenTick; int16_t endX, handSpeed; } cases[] = {
        {"frame 0, no steer, even", fallsRight, 0, true, 101, 20},
        {"frame 0, no steer, odd", fallsRight, 0, false, 100, 20},
        {"frame 0, left, even", fallsRight, -1, true, 97, 20},
        {"frame 0, left, odd", fallsRight, -1, false, 96, 20},
        {"frame 0, right", fallsRight, 1, true, 106, -60},
        {"frame 3, no steer", level, 0, true, 100, 30},
        {"frame 6, no steer", fallsLeft, 0, true, 99, 30},
        {"frame 6, left", fallsLeft, -1, false, 95, 60},
        {"frame 6, right", fallsLeft, 1, true, 103, -60},
    };
    for (const Case& c : cases) {
        g.playerX = 100;
        g.steer = c.steer;
        g.tickCount = c.evenTick ? 1 : 0;
        const int sampled = 100 + (c.steer == -1 ? -4 : c.steer == 1 ? 6 : 0);
        groundSeen(sampled, c.g.left);
        groundSeen(sampled + 26, c.g.right);
        runTick(g, g.steer);
        EXPECT_EQ(g.playerX, c.endX) << c.what;
        EXPECT_EQ(g.handSpeed, c.handSpeed) << c.what;
        for (uint16_t& h : g.terrain.heights) h = 100;
    }
}

TEST_F(Tick, HandAngleAddsLastTicksSpeedAndWraps) {
    runTick(g, g.steer);
    EXPECT_EQ(g.handAngle, 40u);  // the speed before the first tick
    g.handAngle = 10;
    g.handSpeed = -60;
    runTick(g, g.steer);
    EXPECT_EQ(g.handAngle, uint32_t(-50));
    EXPECT_EQ(g.handSpeed, 30);
}

// ---- timers, animation, speech ----

TEST_F(Tick, TimersCountDownToZeroAndStay) {
    g.buttonDelay = 1;
    g.gotItTimer = 2;
    g.missedTimer = 0;
    g.messageTimer = 20;
    runTick(g, g.steer);
    runTick(g, g.steer);
    EXPECT_EQ(g.buttonDelay, 0);
    EXPECT_EQ(g.gotItTimer, 0);
    EXPECT_EQ(g.missedTimer, 0);
    EXPECT_EQ(g.messageTimer, 18);
}

TEST_F(Tick, AnimationAndScrollSchedule) {
    for (int i = 0; i < 6; i++) runTick(g, g.steer);
    EXPECT_EQ(g.frames.santa, 0);   // ticks 2, 4, 6: round its three frames
    EXPECT_EQ(g.frames.player, 3);
    EXPECT_EQ(g.frames.puff, 3);
    EXPECT_EQ(g.frames.nose, 3);
    EXPECT_EQ(g.frames.zzz, 2);     // ticks 3, 6
    EXPECT_EQ(g.horizonScroll1, 65534);         // 16-bit scrolls wrap below 0
    EXPECT_EQ(g.horizonScroll2, 65533);
    EXPECT_EQ(g.horizonScroll3, 65530);
    EXPECT_EQ(g.terrain.phase, 6u);
}

TEST_F(Tick, SpeechEvery120Ticks) {
    g.tickCount = 118;
    runTick(g, g.steer);
    EXPECT_EQ(g.messageTimer, 19);
    g.random.seed(7);
    const int expected = g.random.next() % 4;
    g.random.seed(7);
    runTick(g, g.steer);
    EXPECT_EQ(g.messageTimer, 30);
    EXPECT_EQ(g.messageIndex, expected);
    runTick(g, g.steer);
    EXPECT_EQ(g.messageTimer, 29);
}

// ---- presents ----

TEST_F(Tick, OutsidePlayNoPresentIsReleasedOrMoved) {
    for (int32_t state : {2, 1}) {
        g.screenState = state;
        g.spawnCountdown = 1;
        dropAt(50, 50);
        runTick(g, g.steer);
        EXPECT_EQ(g.presents.size(), 1u) << state;
        EXPECT_EQ(g.presents[0].y >> 8, 49) << state;
        EXPECT_EQ(g.spawnCountdown, 1) << state;
        g.presents.clear();
    }
    play();
    g.gameOver = true;
    g.spawnCountdown = 1;
    dropAt(50, 50);
    runTick(g, g.steer);
    EXPECT_EQ(g.presents.size(), 1u);
    EXPECT_EQ(g.presents[0].y >> 8, 49);
}

TEST_F(Tick, ReleaseIntervalsShrinkByThreeDownTo15) {
    play();
    std::vector<uint32_t> releases;
    while (releases.size() < 32) {
        runTick(g, g.steer);
        if (!g.presents.empty()) releases.push_back(g.tickCount);
        g.presents.clear();
    }
    EXPECT_EQ(releases[0], 10u);
    std::vector<uint32_t> gaps, expected;
    for (size_t i = 1; i < releases.size(); i++) gaps.push_back(releases[i] - releases[i - 1]);
    for (uint32_t g = 97; g >= 16; g -= 3) expected.push_back(g);
    expected.insert(expected.end(), {15, 15, 15});
    EXPECT_EQ(gaps, expected);
    EXPECT_EQ(g.spawnInterval, 15);
}

TEST_F(Tick, ReleasedPresentStartsUnderTheSleighAndMovesThisTick) {
    play();
    g.spawnCountdown = 1;
    g.random.seed(3);
    const Present fresh(180, 30, g.random);
    g.random.seed(3);
    runTick(g, g.steer);
    ASSERT_EQ(g.presents.size(), 1u);
    EXPECT_EQ(g.presents[0].y, 31 * 256);
    EXPECT_EQ(g.presents[0].x, 180 * 256 + fresh.vx);
    EXPECT_EQ(g.spawnInterval, 97);
    EXPECT_EQ(g.spawnCountdown, 97);
}

TEST_F(Tick, SpentPresentsGoAtTheirNextTurnAndNoneIsSkipped) {
    play();
    for (int32_t px : {10, 20, 30, 40, 50}) dropAt(px, 50);
    g.presents[0].done = g.presents[2].done = g.presents[3].done = true;
    runTick(g, g.steer);
    ASSERT_EQ(g.presents.size(), 2u);
    EXPECT_EQ(g.presents[0].x >> 8, 20);
    EXPECT_EQ(g.presents[1].x >> 8, 50);
    for (const Present& p : g.presents) EXPECT_EQ(p.y >> 8, 50) << "updated exactly once";
}

TEST_F(Tick, CatchScoresAndShowsGotIt) {
    play();
    g.playerX = 100;  // catch box x 90..135, y 190..215, all exclusive
    dropAt(91, 214);
    dropAt(90, 200);   // on the left edge
    dropAt(120, 215);  // on the bottom edge
    runTick(g, g.steer);
    EXPECT_EQ(g.score, 100);
    EXPECT_TRUE(g.presents[0].done);
    EXPECT_FALSE(g.presents[1].done);
    EXPECT_FALSE(g.presents[2].done);
    EXPECT_EQ(g.gotItX, 100);
    EXPECT_EQ(g.gotItY, 170);
    EXPECT_EQ(g.gotItTimer, 20);
    EXPECT_EQ(g.catchCredit, 900);
    EXPECT_EQ(g.misses, 0);
    runTick(g, g.steer);
    EXPECT_EQ(g.presents.size(), 2u) << "the caught present leaves on the next tick";
}

TEST_F(Tick, CatchBoxHasFourExclusiveEdges) {
    // The skier at (100, 170): left 90, top 190, right 135, bottom 215.
    struct Case { const char* what; int32_t px, py; bool caught; } cases[] = {
        {"on the left edge", 90, 200, false},   {"one inside the left edge", 91, 200, true},
        {"on the right edge", 135, 200, false}, {"one inside the right edge", 134, 200, true},
        {"on the top edge", 110, 190, false},   {"one inside the top edge", 110, 191, true},
        {"on the bottom edge", 110, 215, false}, {"one inside the bottom edge", 110, 214, true},
        {"top left corner", 91, 191, true},     {"bottom right corner", 134, 214, true},
        {"past the top right", 135, 190, false}, {"past the bottom left", 90, 215, false},
    };
    play();
    for (const Case& c : cases) {
        g.playerX = 100;
        g.presents.clear();
        g.score = 0;
        dropAt(c.px, c.py);
        runTick(g, g.steer);
        ASSERT_EQ(g.playerY, 170);
        EXPECT_EQ(g.presents[0].done, c.caught) << c.what << " (" << c.px << ", " << c.py << ")";
        EXPECT_EQ(g.score, c.caught ? 100 : 0) << c.what;
    }
}

TEST_F(Tick, CatchCreditForgivesAMissEveryTenCatches) {
    struct Case { int32_t credit, misses, endCredit, endMisses; } cases[] = {
        {1000, 2, 900, 2}, {101, 2, 1, 2}, {100, 0, 1000, 0}, {100, 3, 1000, 2},
        {0, 1, 1000, 0},   {-5, 1, -105, 1},  // compared unsigned: -5 is a huge credit
    };
    play();
    g.playerX = 100;
    for (const Case& c : cases) {
        g.catchCredit = c.credit;
        g.misses = c.misses;
        g.presents.clear();
        dropAt(110, 200);
        runTick(g, g.steer);
        EXPECT_EQ(g.catchCredit, c.endCredit) << c.credit << "/" << c.misses;
        EXPECT_EQ(g.misses, c.endMisses) << c.credit << "/" << c.misses;
    }

    g.catchCredit = 1000;
    g.misses = 2;
    for (int i = 0; i < 10; i++) {
        g.presents.clear();
        dropAt(110, 200);
        runTick(g, g.steer);
        g.playerX = 100;
    }
    EXPECT_EQ(g.misses, 1);
    EXPECT_EQ(g.catchCredit, 1000);
    EXPECT_EQ(g.score, 1000 + 100 * 6);
}

TEST_F(Tick, MissesCountUpToFiveAndTheSixthEndsTheGame) {
    struct Case { int32_t misses, credit, endMisses, endCredit; bool over; } cases[] = {
        {0, 300, 1, 1000, false},
        {4, 300, 5, 1000, false},
        {5, 700, 5, 700, true},  // the gauge stays full and the credit is left alone
    };
    play();
    for (const Case& c : cases) {
        g.misses = c.misses;
        g.catchCredit = c.credit;
        g.gameOver = false;
        g.missedTimer = 0;
        g.presents.clear();
        paintSeen(80, 40);
        dropAt(40, 210);
        runTick(g, g.steer);
        EXPECT_EQ(g.misses, c.endMisses) << c.misses;
        EXPECT_EQ(g.catchCredit, c.endCredit) << c.misses;
        EXPECT_EQ(g.gameOver, c.over) << c.misses;
        EXPECT_EQ(g.missedX, 40) << c.misses;
        EXPECT_EQ(g.missedY, 175) << c.misses;
        EXPECT_EQ(g.missedTimer, 20) << c.misses;
        const std::vector<Present>& walked = c.over ? g.lostPresents : g.presents;
        ASSERT_EQ(walked.size(), 1u) << c.misses;
        EXPECT_TRUE(walked[0].done) << c.misses;
    }
}

// What was falling when the game was lost is out of play at once (nothing more
// lands or is caught), kept only for the frame that shows GAME OVER, and gone
// with the next tick; a new game starts with none.
TEST_F(Tick, ALostGamesPresentsStayUntilTheNextTickOnly) {
    play();
    g.misses = 5;
    paintSeen(80, 40);
    dropAt(40, 210);
    dropAt(150, 60);
    runTick(g, g.steer);
    ASSERT_TRUE(g.gameOver);
    EXPECT_TRUE(g.presents.empty());
    ASSERT_EQ(g.lostPresents.size(), 2u);
    EXPECT_EQ(g.lostPresents[1].y >> 8, 60);
    runTick(g, g.steer);
    EXPECT_TRUE(g.lostPresents.empty());
    EXPECT_TRUE(g.presents.empty());
}

TEST_F(Tick, CaughtAsItLandsCountsAsBoth) {
    play();
    g.playerX = 100;
    g.catchCredit = 500;
    paintSeen(70, 110);
    dropAt(110, 200);
    runTick(g, g.steer);
    EXPECT_EQ(g.score, 100);
    EXPECT_EQ(g.gotItTimer, 20);
    EXPECT_EQ(g.misses, 1);
    EXPECT_EQ(g.missedTimer, 20);
    EXPECT_EQ(g.catchCredit, 1000);  // lowered by the catch, reset by the miss
    EXPECT_TRUE(g.presents[0].done);
}

TEST_F(Tick, SnowTestReadsTheLinearIndexAndNothingOutsideTheStrip) {
    // One painted pixel on a sky strip, or (paintRow < 0) a strip all snow, where
    // only the bounds can keep a present from landing.
    struct Case { const char* what; int32_t px, py; int paintRow, paintColumn; bool lands; } cases[] = {
        {"left of column 0: end of the row above", -3, 201, 70, 317, true},
        {"left of column 0: its own row is not read", -3, 201, 71, 1, false},
        {"first row below the sleigh line", 5, 131, 1, 5, true},
        {"column -1 of row 1 is the end of row 0", -1, 131, 0, 319, true},
        {"last pixel of the strip", -1, 250, 119, 319, true},
        {"row 0 is never tested", 5, 130, -1, 0, false},
        {"just past the strip", 0, 250, -1, 0, false},
        {"far left, before the strip", -400, 131, -1, 0, false},
        {"beyond the row table", 0, 130 + 512, -1, 0, false},
    };
    play();
    for (const Case& c : cases) {
        for (uint16_t& p : g.terrain.pixels) p = c.paintRow < 0 ? terrainSnow : terrainSky;
        if (c.paintRow >= 0) paintSeen(c.paintRow, c.paintColumn);
        g.presents.clear();
        g.misses = 0;
        dropAt(c.px, c.py);
        runTick(g, g.steer);
        EXPECT_EQ(g.misses, c.lands ? 1 : 0) << c.what;
        EXPECT_EQ(g.presents[0].done, c.lands) << c.what;
    }
}

}  // namespace
