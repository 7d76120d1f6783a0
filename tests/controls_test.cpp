// The controls and the screen flow: steering, B on the title screens, the
// restart after a game over, START and the music buttons, on pad and keyboard.
#include "fake_platform.h"
#include "game/controls.h"
#include "game/loop.h"
#include "game/state.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

struct Controls : ::testing::Test {
    void SetUp() override {
        resetGameState();
        FakePlatform::install();
        joystick = fakeJoystick();
        desktopKeys = true;
        advanceArmed = false;
        quitRequested = false;
    }
    void TearDown() override {
        joystick = nullptr;
        desktopKeys = SNOWTREK_DESKTOP_KEYS;
        FakePlatform::uninstall();
    }
    // The controls part of one pass of the main loop.
    static void pass() {
        keyboardStep();
        padStep();
    }
    // What n ticks do to the B button's delay.
    static void ticks(int n) {
        for (int i = 0; i < n; i++)
            if (buttonDelay) buttonDelay--;
    }
    static void hold(int button, bool held = true) { FakePlatform::buttons[button] = held; }
};

TEST_F(Controls, LaterSteeringButtonsOverrideEarlierOnes) {
    struct Case {
        std::initializer_list<int> held;
        int16_t steer;
    } cases[] = {
        {{}, 0},
        {{padLeft}, -1},
        {{padRight}, 1},
        {{padLeft, padRight}, 1},
        {{padRight, padDownLeft}, -1},
        {{padUpLeft, padUpRight}, 1},
        {{padDownLeft, padDownRight}, 1},
        {{padUpRight, padDownLeft}, -1},
        {{padUp, padDown}, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        for (int b : c.held) hold(b);
        pass();
        EXPECT_EQ(steer, c.steer) << "buttons held: " << c.held.size();
    }
}

TEST_F(Controls, SteeringIsClearedOnEveryPass) {
    hold(padLeft);
    pass();
    EXPECT_EQ(steer, -1);
    hold(padLeft, false);
    pass();
    EXPECT_EQ(steer, 0);
}

TEST_F(Controls, KeyStateEntriesTwoAndSixSteer) {
    FakePlatform::keys[2] = 1;
    keyboardStep();
    EXPECT_EQ(steer, -1);
    FakePlatform::keys[6] = 1;
    keyboardStep();
    EXPECT_EQ(steer, 1);
}

TEST_F(Controls, ShortPadPressStepsToCreditsTenTicksLater) {
    buttonDelay = 0;
    hold(padB);
    pass();
    EXPECT_TRUE(advanceArmed);
    EXPECT_EQ(buttonDelay, 10);
    hold(padB, false);
    for (int t = 1; t <= 10; t++) {
        ticks(1);
        pass();
        EXPECT_EQ(screenState, t < 10 ? 2 : 1) << "after tick " << t;
    }
    EXPECT_FALSE(advanceArmed);
    EXPECT_TRUE(FakePlatform::positions.empty());
}

TEST_F(Controls, HoldingPadBReachesPlayAfterTwentyTicks) {
    buttonDelay = 0;
    hold(padB);
    pass();
    int ticksRun = 0;
    while (screenState != 0 && ticksRun < 100) {
        ticks(1);
        ticksRun++;
        pass();
    }
    EXPECT_EQ(screenState, 0);
    EXPECT_EQ(ticksRun, 20);
    EXPECT_EQ(FakePlatform::positions, std::vector<int>{0});
}

TEST_F(Controls, BIsIgnoredWhileTheStartupDelayRuns) {
    hold(padB);
    pass();  // buttonDelay is 5 at start
    EXPECT_FALSE(advanceArmed);
    ticks(5);
    pass();
    EXPECT_TRUE(advanceArmed);
}

TEST_F(Controls, ReturnHeldRearmsAndStepsOnlyAfterRelease) {
    buttonDelay = 0;
    FakePlatform::keys[keyReturn] = 1;
    for (int t = 0; t < 35; t++) {
        pass();
        EXPECT_EQ(screenState, 2);
        EXPECT_GT(buttonDelay, 0) << "re-armed at once whenever the delay ran out";
        ticks(1);
    }
    FakePlatform::keys[keyReturn] = 0;
    while (buttonDelay) {
        pass();
        EXPECT_EQ(screenState, 2) << "waits for the delay";
        ticks(1);
    }
    pass();
    EXPECT_EQ(screenState, 1);
}

TEST_F(Controls, BDuringPlayDoesNothing) {
    screenState = 0;
    buttonDelay = 0;
    score = 300;
    misses = 2;
    hold(padB);
    FakePlatform::keys[keyReturn] = 1;
    pass();
    EXPECT_EQ(screenState, 0);
    EXPECT_FALSE(advanceArmed);
    EXPECT_EQ(buttonDelay, 0);
    EXPECT_EQ(score, 300);
    EXPECT_EQ(misses, 2);
}

TEST_F(Controls, RestartAfterGameOverResetsExactlyTheRules) {
    screenState = 0;
    gameOver = true;
    score = 4200;
    misses = 5;
    catchCredit = 300;
    spawnInterval = 15;
    spawnCountdown = 7;
    buttonDelay = 4;
    playerX = 123;
    tickCount = 999;
    gotItTimer = 3;
    hold(padB);
    pass();
    EXPECT_FALSE(gameOver);
    EXPECT_EQ(score, 0);
    EXPECT_EQ(misses, 0);
    EXPECT_EQ(catchCredit, 1000);
    EXPECT_EQ(spawnInterval, 100);
    EXPECT_EQ(spawnCountdown, 10);
    // Nothing else moves: no delay needed, the song and the skier carry on.
    EXPECT_EQ(screenState, 0);
    EXPECT_EQ(buttonDelay, 4);
    EXPECT_EQ(playerX, 123);
    EXPECT_EQ(tickCount, 999u);
    EXPECT_EQ(gotItTimer, 3);
    EXPECT_TRUE(FakePlatform::positions.empty());
}

TEST_F(Controls, StartRequestsTheQuit) {
    hold(padStart);
    pass();
    EXPECT_TRUE(quitRequested);
}

TEST_F(Controls, VolumeButtonsStartAndStopTheMusicOnlyWhenNeeded) {
    hold(padVolUp);
    for (int i = 0; i < 20; i++) pass();
    EXPECT_EQ(FakePlatform::musicStarts, 0) << "already playing";
    hold(padVolUp, false);
    hold(padVolDown);
    for (int i = 0; i < 20; i++) pass();
    EXPECT_EQ(FakePlatform::musicStops, 1);
    hold(padVolDown, false);
    hold(padVolUp);
    pass();
    pass();
    EXPECT_EQ(FakePlatform::musicStarts, 1);
}

TEST_F(Controls, MusicStoppedOnCreditsStaysOffIntoPlay) {
    screenState = 1;
    buttonDelay = 0;
    hold(padVolDown);
    pass();
    hold(padVolDown, false);
    hold(padB);
    pass();
    hold(padB, false);
    ticks(10);
    pass();
    EXPECT_EQ(screenState, 0);
    EXPECT_EQ(FakePlatform::positions, std::vector<int>{0});
    EXPECT_FALSE(FakePlatform::musicPlaying);
    EXPECT_EQ(FakePlatform::musicStarts, 0);
}

// Desktop keys stand in for the pad, with or without a joystick.
TEST_F(Controls, DesktopKeysDriveThePadButtons) {
    joystick = nullptr;
    struct Case {
        int key;
        int button;
    } cases[] = {
        {keyLeft, padLeft},       {keyRight, padRight},   {keyUp, padUp},
        {keyDown, padDown},       {keySpace, padB},       {keyB, padB},
        {keyEscape, padStart},    {keyPlus, padVolUp},    {keyEquals, padVolUp},
        {keyKpPlus, padVolUp},   {keyMinus, padVolDown}, {keyKpMinus, padVolDown},
    };
    ASSERT_TRUE(padOpen());
    for (const Case& c : cases) {
        FakePlatform::keys[c.key] = 1;
        for (int b = 0; b < padButtonCount; b++)
            EXPECT_EQ(padHeld(b), b == c.button) << "key " << c.key << " button " << b;
        FakePlatform::keys[c.key] = 0;
    }
}

TEST_F(Controls, DesktopKeysPlayTheGameWithoutAJoystick) {
    joystick = nullptr;
    buttonDelay = 0;
    FakePlatform::keys[keyLeft] = 1;
    FakePlatform::keys[keySpace] = 1;
    pass();
    EXPECT_EQ(steer, -1);
    EXPECT_TRUE(advanceArmed);
    FakePlatform::keys[keyEscape] = 1;
    pass();
    EXPECT_TRUE(quitRequested);
}

TEST_F(Controls, WithoutDesktopKeysOrJoystickThePadStepDoesNothing) {
    joystick = nullptr;
    desktopKeys = false;
    static int updates;
    updates = 0;
    platform.joystickUpdate = [] { updates++; };
    buttonDelay = 0;
    for (int key : {keyLeft, keySpace, keyEscape, keyMinus}) FakePlatform::keys[key] = 1;
    for (int b = 0; b < padButtonCount; b++) hold(b);
    EXPECT_FALSE(padOpen());
    pass();
    EXPECT_EQ(steer, 0);
    EXPECT_FALSE(advanceArmed);
    EXPECT_FALSE(quitRequested);
    EXPECT_EQ(FakePlatform::musicStops, 0);
    EXPECT_EQ(updates, 0);
}

TEST_F(Controls, WithoutDesktopKeysOnlyTheJoystickCounts) {
    desktopKeys = false;
    FakePlatform::keys[keyRight] = 1;
    pass();
    EXPECT_EQ(steer, 0);
    hold(padRight);
    pass();
    EXPECT_EQ(steer, 1);
}

TEST_F(Controls, ReturnStillActsAsBWithDesktopKeysOff) {
    desktopKeys = false;
    joystick = nullptr;
    buttonDelay = 0;
    FakePlatform::keys[keyReturn] = 1;
    keyboardStep();
    EXPECT_TRUE(advanceArmed);
}

}  // namespace
