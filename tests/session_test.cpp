// A session starts where the program starts it, with its widths, and every
// field it holds has a start value of its own.
#include "game/frame.h"
#include "game/session.h"
#include "game/tick.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <type_traits>

namespace {

TEST(Session, StartsWithItsInitialValues) {
    const Session g;
    EXPECT_EQ(g.screenState, story);
    EXPECT_EQ(g.buttonDelay, 5);
    EXPECT_FALSE(g.paused);
    EXPECT_EQ(g.steer, 0);
    EXPECT_FALSE(g.advanceArmed);
    EXPECT_FALSE(g.quitRequested);
    EXPECT_EQ(g.score, 0);
    EXPECT_EQ(g.misses, 0);
    EXPECT_FALSE(g.gameOver);
    EXPECT_EQ(g.catchCredit, 1000);
    EXPECT_EQ(g.spawnCountdown, 10);
    EXPECT_EQ(g.spawnInterval, 100);
    EXPECT_EQ(g.nextTickTime, 0u);
    EXPECT_EQ(g.tickCount, 0u);
    EXPECT_EQ(g.playerX, 200);
    EXPECT_EQ(g.playerY, 150);
    EXPECT_EQ(g.parallaxY, 0);
    EXPECT_EQ(g.handAngle, 0u);
    EXPECT_EQ(g.handSpeed, 40);
    EXPECT_EQ(g.horizonScroll1, 0);
    EXPECT_EQ(g.horizonScroll2, 0);
    EXPECT_EQ(g.horizonScroll3, 0);
    EXPECT_EQ(g.messageTimer, 20);
    EXPECT_EQ(g.messageIndex, 0);
    EXPECT_EQ(g.gotItTimer, 0);
    EXPECT_EQ(g.gotItX, 0);
    EXPECT_EQ(g.gotItY, 0);
    EXPECT_EQ(g.missedTimer, 0);
    EXPECT_EQ(g.missedX, 0);
    EXPECT_EQ(g.missedY, 0);
    EXPECT_TRUE(g.presents.empty());
    EXPECT_TRUE(g.lostPresents.empty());
    EXPECT_EQ(g.random, Random(1));  // never seeded: as if seeded with 1
    EXPECT_EQ(g.terrain.phase, 320u);  // the whole strip is slope before the first frame
    EXPECT_EQ(g.frames, FigureFrames{});
    EXPECT_EQ(g.bestScore, 0);
    EXPECT_EQ(g.shown.status.best, -1);
}

// A field added to the session without a start value would hold whatever the
// memory held: two sessions made over different garbage then differ.
TEST(Session, EveryFieldHasAStartValue) {
    alignas(Session) static unsigned char zeros[sizeof(Session)], ones[sizeof(Session)];
    std::memset(zeros, 0x00, sizeof zeros);
    std::memset(ones, 0xA5, sizeof ones);
    Session* a = new (zeros) Session;
    Session* b = new (ones) Session;
    EXPECT_TRUE(*a == *b);
    a->~Session();
    b->~Session();
}

TEST(Session, EveryFieldCountsInTheComparison) {
    const Session fresh;
    Session g;
    g.terrain.pixels[320 * 120 - 1] ^= 1;
    EXPECT_FALSE(g == fresh);
    g = Session();
    g.frames.zzz = 1;
    EXPECT_FALSE(g == fresh);
    g = Session();
    g.shown.overSeen = true;
    EXPECT_FALSE(g == fresh);
    g = Session();
    g.random.next();
    EXPECT_FALSE(g == fresh);
    g = Session();
    EXPECT_TRUE(g == fresh);
}

// After GAME OVER only the score and the rules start again, and the presents go;
// the world and the skier carry on.
TEST(World, ANewGameStartsTheRoundAndKeepsTheWorld) {
    World g;
    g.screenState = play;
    for (uint32_t tick = 0; tick < 5000 && !g.gameOver; tick++) {
        runTick(g, int16_t(int16_t((tick / 40) % 3) - 1));
    }
    ASSERT_TRUE(g.gameOver);
    ASSERT_FALSE(g.lostPresents.empty());
    World want = g;
    static_cast<Round&>(want) = Round{};
    want.presents.clear();
    want.lostPresents.clear();
    g.startNewGame();
    EXPECT_TRUE(g == want);
    EXPECT_EQ(g.score, 0);
    EXPECT_EQ(g.catchCredit, 1000);
    EXPECT_EQ(g.spawnInterval, 100);
    EXPECT_EQ(g.spawnCountdown, 10);
}

TEST(Session, MessagesSitInZeroPaddedThirtyByteSlots) {
    const char* texts[] = {"brrr it's cold", "I hate my job", "are we there yet?", "is Santa sleeping again?"};
    static_assert(sizeof messageTexts == 4 * 30);
    for (int i = 0; i < 4; i++) {
        EXPECT_STREQ(messageTexts[i], texts[i]);
        for (size_t k = std::strlen(texts[i]); k < 30; k++) EXPECT_EQ(messageTexts[i][k], 0);
    }
}

TEST(Session, WidthsAreTheStoredOnes) {
    static_assert(std::is_same_v<decltype(Session::buttonDelay), uint16_t>);
    static_assert(std::is_same_v<decltype(Session::spawnCountdown), uint16_t>);
    static_assert(std::is_same_v<decltype(Session::spawnInterval), uint16_t>);
    static_assert(std::is_same_v<decltype(Session::playerX), int16_t>);
    static_assert(std::is_same_v<decltype(Session::handAngle), uint32_t>);
    static_assert(std::is_same_v<decltype(Session::handSpeed), int16_t>);
    static_assert(std::is_same_v<decltype(Session::catchCredit), int32_t>);
    static_assert(std::is_same_v<decltype(Session::horizonScroll1), uint16_t>);
    static_assert(std::is_same_v<decltype(Session::screenState), int32_t>);
    Session g;
    g.horizonScroll1--;
    EXPECT_EQ(g.horizonScroll1, 65535);
}

}  // namespace
