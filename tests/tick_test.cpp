// The fixed-step tick over a fake clock, a hand-made terrain strip and small
// in-memory sprites.
#include "fake_platform.h"
#include "game/frame.h"
#include "game/objects.h"
#include "game/presents.h"
#include "game/random.h"
#include "game/state.h"
#include "game/terrain.h"
#include "game/tick.h"
#include "gfx/tables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int framesShown = 0;

struct Tick : ::testing::Test {
    Image strip;
    std::vector<uint16_t> stripPixels;
    std::vector<Sprite> sprites;

    void SetUp() override {
        buildTables();
        resetGameState();
        FakePlatform::install();
        framesShown = 0;
        frameHook = [] { framesShown++; };
        PresentList.clear();
        gameRandom.seed(1);

        // Level ground at row 100 everywhere and an all-sky picture: the skier
        // stands at y 170 and nothing lands unless a test paints it.
        terrainPhase = 0;
        for (uint16_t& h : terrainHeights) h = 100;
        for (uint16_t& p : terrainPixels) p = terrainSky;

        strip.width = 16;
        strip.height = 2;
        stripPixels.assign(strip.width * strip.height, 0);
        strip.pixels = stripPixels.data();
        sprites.reserve(7);
        for (int i = 0; i < 6; i++) sprites.emplace_back(&strip, 8);
        sprites.emplace_back(&strip, 7);
        santaSprite = &sprites[0];
        noseSprite = &sprites[1];
        playerSprite = &sprites[2];
        puffSprite = &sprites[3];
        zzzSprite = &sprites[4];
        skiSprites[0] = &sprites[5];
        skiSprites[1] = &sprites[6];
    }
    void TearDown() override {
        santaSprite = noseSprite = playerSprite = puffSprite = zzzSprite = nullptr;
        skiSprites[0] = skiSprites[1] = nullptr;
        PresentList.clear();
        frameHook = composeFrame;
        FakePlatform::uninstall();
    }

    // The tick scrolls the strip one column right before it tests presents, so
    // what a test wants seen at column c is painted at c - 1 (c >= 1).
    static void paintSeen(int row, int column, uint16_t colour = terrainSnow) {
        terrainPixels[rowOffset320[row] + column - 1] = colour;
    }
    // Likewise heights sampled at column c come from column c - 1.
    static void groundSeen(int column, uint16_t height) { terrainHeights[column - 1] = height; }

    // A present whose centre will be (px, py) after its next update, with no drift.
    static Present& dropAt(int32_t px, int32_t py) {
        Present p(0, 0);
        p.x = px * 256;
        p.y = (py - 1) * 256;
        p.vx = 0;
        PresentList.push_back(p);
        return PresentList.back();
    }
    static void play() { screenState = 0; }
};

// ---- runFrame timing ----

TEST_F(Tick, NoTickDueWaitsOneMillisecondAndShowsNothing) {
    for (uint32_t now : {0u, 999u, 1000u}) {
        nextTickTime = 1000;
        FakePlatform::now = now;
        FakePlatform::delays = 0;
        runFrame();
        EXPECT_EQ(FakePlatform::delays, 1u) << now;
        EXPECT_EQ(tickCount, 0u) << now;
        EXPECT_EQ(nextTickTime, 1000u) << now;
    }
    EXPECT_EQ(framesShown, 0);
}

TEST_F(Tick, CatchUpRunsEveryDueTickBeforeOneFrame) {
    // From a clock start 175 ms ago, ticks were due at 0, 50, 100 and 150.
    FakePlatform::now = 175;
    runFrame();
    EXPECT_EQ(tickCount, 4u);
    EXPECT_EQ(nextTickTime, 200u);
    EXPECT_EQ(FakePlatform::musicUpdates, 4);
    EXPECT_EQ(framesShown, 1);
    EXPECT_EQ(FakePlatform::delays, 0u);

    // Exactly at the next due time nothing is due yet; one past it, one tick.
    FakePlatform::now = 200;
    runFrame();
    EXPECT_EQ(tickCount, 4u);
    FakePlatform::now = 201;
    runFrame();
    EXPECT_EQ(tickCount, 5u);
    EXPECT_EQ(framesShown, 2);

    // A long stall is caught up in full, with no cap.
    FakePlatform::now = 250 + 60 * 1000;
    runFrame();
    EXPECT_EQ(tickCount, 5u + 1200u);
    EXPECT_EQ(nextTickTime, 250u + 60 * 1000);
    EXPECT_EQ(framesShown, 3);
}

// While paused the due ticks go by unplayed: a frame is still drawn whenever one
// falls due, and when the pause ends play resumes one tick per 50 ms, with no
// burst for the time spent paused.
TEST_F(Tick, PausedShowsFramesWithoutTicksThenResumesWithoutABurst) {
    FakePlatform::now = 175;
    runFrame();
    ASSERT_EQ(tickCount, 4u);
    ASSERT_EQ(nextTickTime, 200u);

    paused = true;
    struct Step { uint32_t now; int frames; uint32_t nextTickTime; } steps[] = {
        {201, 2, 250}, {230, 2, 250}, {250, 2, 250}, {251, 3, 300}, {420, 4, 450}, {450, 4, 450},
    };
    for (const Step& s : steps) {
        FakePlatform::now = s.now;
        runFrame();
        EXPECT_EQ(framesShown, s.frames) << "at " << s.now;
        EXPECT_EQ(nextTickTime, s.nextTickTime) << "at " << s.now;
    }
    EXPECT_EQ(tickCount, 4u);
    EXPECT_EQ(FakePlatform::musicUpdates, 4);

    paused = false;
    for (uint32_t now = 451, ticks = 5; now < 700; now += 50, ticks++) {
        FakePlatform::now = now;
        runFrame();
        EXPECT_EQ(tickCount, ticks) << "at " << now;
    }
}

TEST_F(Tick, APauseOfMinutesCostsNoTicksWhenItEnds) {
    FakePlatform::now = 1001;
    runFrame();
    screenState = 0;
    const uint32_t ticksBefore = tickCount;
    PresentList.push_back(Present(100, 150));
    const Present before = PresentList[0];

    paused = true;
    for (uint32_t now = 2000; now <= 1001 + 5 * 60 * 1000; now += 7000) {
        FakePlatform::now = now;
        runFrame();
    }
    FakePlatform::now = 1001 + 5 * 60 * 1000;  // five minutes, the last stretch in one step
    runFrame();
    EXPECT_EQ(tickCount, ticksBefore);
    paused = false;
    FakePlatform::now += 50;
    runFrame();
    EXPECT_EQ(tickCount, ticksBefore + 1);
    ASSERT_EQ(PresentList.size(), 1u);
    EXPECT_EQ(PresentList[0].y, before.y + 256);  // one pixel of fall, not six thousand
    EXPECT_EQ(misses, 0);
}

// ---- the skier ----

TEST_F(Tick, ClampThenSteerThenSampleAtTheNewPosition) {
    playerX = 300;
    steer = 1;
    groundSeen(291, 84);
    groundSeen(304, 95);
    groundSeen(317, 80);
    runTick();
    EXPECT_EQ(playerX, 291);
    EXPECT_EQ(handSpeed, -60);
    EXPECT_EQ(playerY, 95 + 70);
    EXPECT_EQ(parallaxY, (84 + 95 + 80) / 3 + 70);
    EXPECT_EQ(skiSprites[0]->currentFrame, 4);
    EXPECT_EQ(skiSprites[1]->currentFrame, 4);
}

TEST_F(Tick, ClampsAndSteering) {
    struct Case { int16_t x, steer, endX, handSpeed; } cases[] = {
        {300, 1, 291, -60}, {286, 0, 285, 30}, {285, 1, 291, -60},
        {5, -1, 6, 60},     {9, 0, 10, 30},    {10, -1, 6, 60},
        {200, 2, 200, 30},  {200, -2, 200, 30},
    };
    for (const Case& c : cases) {
        playerX = c.x;
        steer = c.steer;
        runTick();
        EXPECT_EQ(playerX, c.endX) << c.x << " steer " << c.steer;
        EXPECT_EQ(handSpeed, c.handSpeed) << c.x << " steer " << c.steer;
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
        playerX = 100;
        groundSeen(100, c.left);
        groundSeen(126, c.right);
        runTick();
        EXPECT_EQ(skiSprites[0]->currentFrame, c.frame) << c.left << "/" << c.right;
        EXPECT_EQ(skiSprites[1]->currentFrame, c.frame) << c.left << "/" << c.right;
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
        playerX = 100;
        steer = c.steer;
        tickCount = c.evenTick ? 1 : 0;
        const int sampled = 100 + (c.steer == -1 ? -4 : c.steer == 1 ? 6 : 0);
        groundSeen(sampled, c.g.left);
        groundSeen(sampled + 26, c.g.right);
        runTick();
        EXPECT_EQ(playerX, c.endX) << c.what;
        EXPECT_EQ(handSpeed, c.handSpeed) << c.what;
        for (uint16_t& h : terrainHeights) h = 100;
    }
}

TEST_F(Tick, HandAngleAddsLastTicksSpeedAndWraps) {
    runTick();
    EXPECT_EQ(handAngle, 40u);  // the speed before the first tick
    handAngle = 10;
    handSpeed = -60;
    runTick();
    EXPECT_EQ(handAngle, uint32_t(-50));
    EXPECT_EQ(handSpeed, 30);
}

// ---- timers, animation, speech ----

TEST_F(Tick, TimersCountDownToZeroAndStay) {
    buttonDelay = 1;
    gotItTimer = 2;
    missedTimer = 0;
    messageTimer = 20;
    runTick();
    runTick();
    EXPECT_EQ(buttonDelay, 0);
    EXPECT_EQ(gotItTimer, 0);
    EXPECT_EQ(missedTimer, 0);
    EXPECT_EQ(messageTimer, 18);
}

TEST_F(Tick, AnimationAndScrollSchedule) {
    for (int i = 0; i < 6; i++) runTick();
    EXPECT_EQ(santaSprite->currentFrame, 3);  // ticks 2, 4, 6
    EXPECT_EQ(playerSprite->currentFrame, 3);
    EXPECT_EQ(puffSprite->currentFrame, 3);
    EXPECT_EQ(noseSprite->currentFrame, 3);
    EXPECT_EQ(zzzSprite->currentFrame, 2);    // ticks 3, 6
    EXPECT_EQ(horizonScroll1, 65534);         // 16-bit scrolls wrap below 0
    EXPECT_EQ(horizonScroll2, 65533);
    EXPECT_EQ(horizonScroll3, 65530);
    EXPECT_EQ(terrainPhase, 6u);
}

TEST_F(Tick, SpeechEvery120Ticks) {
    tickCount = 118;
    runTick();
    EXPECT_EQ(messageTimer, 19);
    gameRandom.seed(7);
    const int expected = gameRandom.next() % 4;
    gameRandom.seed(7);
    runTick();
    EXPECT_EQ(messageTimer, 30);
    EXPECT_EQ(messageIndex, expected);
    runTick();
    EXPECT_EQ(messageTimer, 29);
}

// ---- presents ----

TEST_F(Tick, OutsidePlayNoPresentIsReleasedOrMoved) {
    for (int32_t state : {2, 1}) {
        screenState = state;
        spawnCountdown = 1;
        dropAt(50, 50);
        runTick();
        EXPECT_EQ(PresentList.size(), 1u) << state;
        EXPECT_EQ(PresentList[0].y >> 8, 49) << state;
        EXPECT_EQ(spawnCountdown, 1) << state;
        PresentList.clear();
    }
    play();
    gameOver = true;
    spawnCountdown = 1;
    dropAt(50, 50);
    runTick();
    EXPECT_EQ(PresentList.size(), 1u);
    EXPECT_EQ(PresentList[0].y >> 8, 49);
}

TEST_F(Tick, ReleaseIntervalsShrinkByThreeDownTo15) {
    play();
    std::vector<uint32_t> releases;
    while (releases.size() < 32) {
        runTick();
        if (!PresentList.empty()) releases.push_back(tickCount);
        PresentList.clear();
    }
    EXPECT_EQ(releases[0], 10u);
    std::vector<uint32_t> gaps, expected;
    for (size_t i = 1; i < releases.size(); i++) gaps.push_back(releases[i] - releases[i - 1]);
    for (uint32_t g = 97; g >= 16; g -= 3) expected.push_back(g);
    expected.insert(expected.end(), {15, 15, 15});
    EXPECT_EQ(gaps, expected);
    EXPECT_EQ(spawnInterval, 15);
}

TEST_F(Tick, ReleasedPresentStartsUnderTheSleighAndMovesThisTick) {
    play();
    spawnCountdown = 1;
    gameRandom.seed(3);
    const Present fresh(180, 30);
    gameRandom.seed(3);
    runTick();
    ASSERT_EQ(PresentList.size(), 1u);
    EXPECT_EQ(PresentList[0].y, 31 * 256);
    EXPECT_EQ(PresentList[0].x, 180 * 256 + fresh.vx);
    EXPECT_EQ(spawnInterval, 97);
    EXPECT_EQ(spawnCountdown, 97);
}

TEST_F(Tick, SpentPresentsGoAtTheirNextTurnAndNoneIsSkipped) {
    play();
    for (int32_t px : {10, 20, 30, 40, 50}) dropAt(px, 50);
    PresentList[0].done = PresentList[2].done = PresentList[3].done = true;
    runTick();
    ASSERT_EQ(PresentList.size(), 2u);
    EXPECT_EQ(PresentList[0].x >> 8, 20);
    EXPECT_EQ(PresentList[1].x >> 8, 50);
    for (const Present& p : PresentList) EXPECT_EQ(p.y >> 8, 50) << "updated exactly once";
}

TEST_F(Tick, CatchScoresAndShowsGotIt) {
    play();
    playerX = 100;  // catch box x 90..135, y 190..215, all exclusive
    dropAt(91, 214);
    dropAt(90, 200);   // on the left edge
    dropAt(120, 215);  // on the bottom edge
    runTick();
    EXPECT_EQ(score, 100);
    EXPECT_TRUE(PresentList[0].done);
    EXPECT_FALSE(PresentList[1].done);
    EXPECT_FALSE(PresentList[2].done);
    EXPECT_EQ(gotItX, 100);
    EXPECT_EQ(gotItY, 170);
    EXPECT_EQ(gotItTimer, 20);
    EXPECT_EQ(catchCredit, 900);
    EXPECT_EQ(misses, 0);
    runTick();
    EXPECT_EQ(PresentList.size(), 2u) << "the caught present leaves on the next tick";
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
        playerX = 100;
        PresentList.clear();
        score = 0;
        dropAt(c.px, c.py);
        runTick();
        ASSERT_EQ(playerY, 170);
        EXPECT_EQ(PresentList[0].done, c.caught) << c.what << " (" << c.px << ", " << c.py << ")";
        EXPECT_EQ(score, c.caught ? 100 : 0) << c.what;
    }
}

TEST_F(Tick, CatchCreditForgivesAMissEveryTenCatches) {
    struct Case { int32_t credit, misses, endCredit, endMisses; } cases[] = {
        {1000, 2, 900, 2}, {101, 2, 1, 2}, {100, 0, 1000, 0}, {100, 3, 1000, 2},
        {0, 1, 1000, 0},   {-5, 1, -105, 1},  // compared unsigned: -5 is a huge credit
    };
    play();
    playerX = 100;
    for (const Case& c : cases) {
        catchCredit = c.credit;
        misses = c.misses;
        PresentList.clear();
        dropAt(110, 200);
        runTick();
        EXPECT_EQ(catchCredit, c.endCredit) << c.credit << "/" << c.misses;
        EXPECT_EQ(misses, c.endMisses) << c.credit << "/" << c.misses;
    }

    catchCredit = 1000;
    misses = 2;
    for (int i = 0; i < 10; i++) {
        PresentList.clear();
        dropAt(110, 200);
        runTick();
        playerX = 100;
    }
    EXPECT_EQ(misses, 1);
    EXPECT_EQ(catchCredit, 1000);
    EXPECT_EQ(score, 1000 + 100 * 6);
}

TEST_F(Tick, MissesCountUpToFiveAndTheSixthEndsTheGame) {
    struct Case { int32_t misses, credit, endMisses, endCredit; bool over; } cases[] = {
        {0, 300, 1, 1000, false},
        {4, 300, 5, 1000, false},
        {5, 700, 5, 700, true},  // the gauge stays full and the credit is left alone
    };
    play();
    for (const Case& c : cases) {
        misses = c.misses;
        catchCredit = c.credit;
        gameOver = false;
        missedTimer = 0;
        PresentList.clear();
        paintSeen(80, 40);
        dropAt(40, 210);
        runTick();
        EXPECT_EQ(misses, c.endMisses) << c.misses;
        EXPECT_EQ(catchCredit, c.endCredit) << c.misses;
        EXPECT_EQ(gameOver, c.over) << c.misses;
        EXPECT_EQ(missedX, 40) << c.misses;
        EXPECT_EQ(missedY, 175) << c.misses;
        EXPECT_EQ(missedTimer, 20) << c.misses;
        EXPECT_TRUE(PresentList[0].done) << c.misses;
    }
}

TEST_F(Tick, CaughtAsItLandsCountsAsBoth) {
    play();
    playerX = 100;
    catchCredit = 500;
    paintSeen(70, 110);
    dropAt(110, 200);
    runTick();
    EXPECT_EQ(score, 100);
    EXPECT_EQ(gotItTimer, 20);
    EXPECT_EQ(misses, 1);
    EXPECT_EQ(missedTimer, 20);
    EXPECT_EQ(catchCredit, 1000);  // lowered by the catch, reset by the miss
    EXPECT_TRUE(PresentList[0].done);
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
        for (uint16_t& p : terrainPixels) p = c.paintRow < 0 ? terrainSnow : terrainSky;
        if (c.paintRow >= 0) paintSeen(c.paintRow, c.paintColumn);
        PresentList.clear();
        misses = 0;
        dropAt(c.px, c.py);
        runTick();
        EXPECT_EQ(misses, c.lands ? 1 : 0) << c.what;
        EXPECT_EQ(PresentList[0].done, c.lands) << c.what;
    }
}

}  // namespace
