// The game's variables start where a new game expects them, with their widths.
#include "game/state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

namespace {

// This test needs to run before ResetPutsEverythingBack and WidthsAreTheStoredOnes change the
// globals, which holds as long as gtest runs the tests in file order rather than shuffled.
TEST(GameState, StartsWithItsInitialValues) {
    // Read before anything in this program has touched them.
    EXPECT_EQ(screenState, 2);
    EXPECT_EQ(buttonDelay, 5);
    EXPECT_FALSE(paused);
    EXPECT_EQ(steer, 0);
    EXPECT_EQ(joystick, nullptr);
    EXPECT_EQ(musicModule, nullptr);
    EXPECT_EQ(score, 0);
    EXPECT_EQ(misses, 0);
    EXPECT_FALSE(gameOver);
    EXPECT_EQ(catchCredit, 1000);
    EXPECT_EQ(spawnCountdown, 10);
    EXPECT_EQ(spawnInterval, 100);
    EXPECT_EQ(nextTickTime, 0u);
    EXPECT_EQ(tickCount, 0u);
    EXPECT_EQ(playerX, 200);
    EXPECT_EQ(playerY, 150);
    EXPECT_EQ(parallaxY, 0);
    EXPECT_EQ(handAngle, 0u);
    EXPECT_EQ(handSpeed, 40);
    EXPECT_EQ(horizonScroll1, 0);
    EXPECT_EQ(horizonScroll2, 0);
    EXPECT_EQ(horizonScroll3, 0);
    EXPECT_EQ(messageTimer, 20);
    EXPECT_EQ(messageIndex, 0);
    EXPECT_EQ(gotItTimer, 0);
    EXPECT_EQ(gotItX, 0);
    EXPECT_EQ(gotItY, 0);
    EXPECT_EQ(missedTimer, 0);
    EXPECT_EQ(missedX, 0);
    EXPECT_EQ(missedY, 0);
    EXPECT_EQ(leadDeerBob, 0);
}

TEST(GameState, MessagesSitInZeroPaddedThirtyByteSlots) {
    const char* texts[] = {"brrr it's cold", "I hate my job", "are we there yet?", "is Santa sleeping again?"};
    // A compile-time check: four slots of 30 chars give 120 bytes.
    static_assert(sizeof messageTexts == 4 * 30);
    for (int i = 0; i < 4; i++) {
        EXPECT_STREQ(messageTexts[i], texts[i]);
        // The longest text is 24 characters, so its slot still ends in 6 zero bytes.
        for (size_t k = std::strlen(texts[i]); k < 30; k++) EXPECT_EQ(messageTexts[i][k], 0);
    }
}

TEST(GameState, WidthsAreTheStoredOnes) {
    // These are static_asserts, so a changed width stops the build rather than failing at run
    // time.
    static_assert(std::is_same_v<decltype(buttonDelay), uint16_t>);
    static_assert(std::is_same_v<decltype(spawnCountdown), uint16_t>);
    static_assert(std::is_same_v<decltype(spawnInterval), uint16_t>);
    static_assert(std::is_same_v<decltype(playerX), int16_t>);
    static_assert(std::is_same_v<decltype(handAngle), uint32_t>);
    static_assert(std::is_same_v<decltype(handSpeed), int16_t>);
    static_assert(std::is_same_v<decltype(catchCredit), int32_t>);
    static_assert(std::is_same_v<decltype(horizonScroll1), uint16_t>);
    // The value is saved and restored so the wrap check leaves the global as it found it.
    uint16_t saved = horizonScroll1;
    horizonScroll1 = 0;
    // Unsigned 16-bit wrap: 0 - 1 becomes 65535.
    horizonScroll1--;
    EXPECT_EQ(horizonScroll1, 65535);
    horizonScroll1 = saved;
}

// Only a few globals are disturbed; the test checks that resetGameState brings each of them back
// to its starting value.
TEST(GameState, ResetPutsEverythingBack) {
    screenState = 0;
    score = 1200;
    playerX = 5;
    messageTimer = 0;
    gameOver = true;
    resetGameState();
    EXPECT_EQ(screenState, 2);
    EXPECT_EQ(score, 0);
    EXPECT_EQ(playerX, 200);
    EXPECT_EQ(messageTimer, 20);
    EXPECT_FALSE(gameOver);
}

}  // namespace
