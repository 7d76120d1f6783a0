// The controls and the screen flow: steering, B on the title screens, the
// restart after a game over, START and the music buttons, on pad and keyboard.
#include "fake_platform.h"
#include "game/controls.h"
#include "game/loop.h"
#include "game/session.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Each test starts with a fresh Session, a fake platform with a fake joystick attached, and
// desktop keys turned on; TearDown undoes all three so that a test which turns them off does not
// leak into the next one.
struct Controls : ::testing::Test {
    Session g;

    void SetUp() override {
        FakePlatform::install();
        joystick = fakeJoystick();
        desktopKeys = true;
    }
    void TearDown() override {
        joystick = nullptr;
        // Goes back to the build's own default rather than to false, so later tests see what the
        // real program would see.
        desktopKeys = SNOWTREK_DESKTOP_KEYS;
        FakePlatform::uninstall();
    }
    // The controls part of one pass of the main loop.
    void pass() {
        // Only reads the controls and applies them; the countdown of buttonDelay is left to
        // ticks(), so each test chooses how the two interleave.
        applyAsked(g, readControls());
    }
    // What n ticks do to the B button's delay.
    void ticks(int n) {
        // Stops at zero like the loop's countdown, e.g. a delay of 3 after ticks(5) is 0, not -2.
        for (int i = 0; i < n; i++)
            if (g.buttonDelay) g.buttonDelay--;
    }
    // The fake button stays in this state across passes until it is set again.
    static void hold(int button, bool held = true) { FakePlatform::buttons[button] = held; }
};

// hold() only sets flags, so the order of a case's list does not matter; the expected values show
// which button wins, e.g. right with down-left gives -1 and up with down gives 0.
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
        // Reinstalls the fake platform before each case; g is kept, which is fine because steer is
        // rewritten on every pass.
        SetUp();
        for (int b : c.held) hold(b);
        pass();
        EXPECT_EQ(g.steer, c.steer) << "buttons held: " << c.held.size();
    }
}

TEST_F(Controls, SteeringIsClearedOnEveryPass) {
    hold(padLeft);
    pass();
    EXPECT_EQ(g.steer, -1);
    hold(padLeft, false);
    pass();
    EXPECT_EQ(g.steer, 0);
}

// Arming puts 10 in buttonDelay; after the release, the step from screen 2 to screen 1 waits for
// the pass on which the delay reaches 0, which is tick 10.
TEST_F(Controls, ShortPadPressStepsToCreditsTenTicksLater) {
    g.buttonDelay = 0;
    hold(padB);
    pass();
    EXPECT_TRUE(g.advanceArmed);
    EXPECT_EQ(g.buttonDelay, 10);
    hold(padB, false);
    for (int t = 1; t <= 10; t++) {
        ticks(1);
        pass();
        EXPECT_EQ(g.screenState, t < 10 ? 2 : 1) << "after tick " << t;
    }
    EXPECT_FALSE(g.advanceArmed);
    // No position was recorded, so a step that stays off the play screen leaves the song alone.
    EXPECT_TRUE(FakePlatform::positions().empty());
}

// Held B steps 2 to 1 after 10 ticks, re-arms, then steps 1 to 0 after another 10; a single
// position, 0, is recorded on reaching play.
TEST_F(Controls, HoldingPadBReachesPlayAfterTwentyTicks) {
    g.buttonDelay = 0;
    hold(padB);
    pass();
    int ticksRun = 0;
    // The 100-tick cap ends the loop if play is never reached.
    while (g.screenState != 0 && ticksRun < 100) {
        ticks(1);
        ticksRun++;
        pass();
    }
    EXPECT_EQ(g.screenState, 0);
    EXPECT_EQ(ticksRun, 20);
    EXPECT_EQ(FakePlatform::positions(), std::vector<int>{0});
}

TEST_F(Controls, BIsIgnoredWhileTheStartupDelayRuns) {
    hold(padB);
    pass();  // buttonDelay is 5 at start
    EXPECT_FALSE(g.advanceArmed);
    // Five ticks take the starting delay of 5 down to 0, so the next pass arms.
    ticks(5);
    pass();
    EXPECT_TRUE(g.advanceArmed);
}

// While Return is held, the delay is re-armed as soon as it runs out and the screen never moves;
// the step comes only on the first pass after release at which the delay is 0.
TEST_F(Controls, ReturnHeldRearmsAndStepsOnlyAfterRelease) {
    g.buttonDelay = 0;
    FakePlatform::keys[keyReturn] = 1;
    for (int t = 0; t < 35; t++) {
        pass();
        EXPECT_EQ(g.screenState, 2);
        EXPECT_GT(g.buttonDelay, 0) << "re-armed at once whenever the delay ran out";
        ticks(1);
    }
    FakePlatform::keys[keyReturn] = 0;
    while (g.buttonDelay) {
        pass();
        EXPECT_EQ(g.screenState, 2) << "waits for the delay";
        ticks(1);
    }
    pass();
    EXPECT_EQ(g.screenState, 1);
}

TEST_F(Controls, BDuringPlayDoesNothing) {
    g.screenState = 0;
    g.buttonDelay = 0;
    g.score = 300;
    g.misses = 2;
    hold(padB);
    FakePlatform::keys[keyReturn] = 1;
    pass();
    EXPECT_EQ(g.screenState, 0);
    EXPECT_FALSE(g.advanceArmed);
    EXPECT_EQ(g.buttonDelay, 0);
    EXPECT_EQ(g.score, 300);
    EXPECT_EQ(g.misses, 2);
}

// A restart in play after a game over puts back only the rules' values: catchCredit 1000,
// spawnInterval 100, spawnCountdown 10; a pending buttonDelay of 4 does not hold it back.
TEST_F(Controls, RestartAfterGameOverResetsExactlyTheRules) {
    g.screenState = 0;
    g.gameOver = true;
    g.score = 4200;
    g.misses = 5;
    g.catchCredit = 300;
    g.spawnInterval = 15;
    g.spawnCountdown = 7;
    g.buttonDelay = 4;
    g.playerX = 123;
    g.tickCount = 999;
    g.gotItTimer = 3;
    hold(padB);
    pass();
    EXPECT_FALSE(g.gameOver);
    EXPECT_EQ(g.score, 0);
    EXPECT_EQ(g.misses, 0);
    EXPECT_EQ(g.catchCredit, 1000);
    EXPECT_EQ(g.spawnInterval, 100);
    EXPECT_EQ(g.spawnCountdown, 10);
    // Nothing else moves: no delay needed, the song and the skier carry on.
    EXPECT_EQ(g.screenState, 0);
    EXPECT_EQ(g.buttonDelay, 4);
    EXPECT_EQ(g.playerX, 123);
    EXPECT_EQ(g.tickCount, 999u);
    EXPECT_EQ(g.gotItTimer, 3);
    EXPECT_TRUE(FakePlatform::positions().empty());
}

TEST_F(Controls, StartRequestsTheQuit) {
    hold(padStart);
    pass();
    EXPECT_TRUE(g.quitRequested);
}

// The music counts as playing from the start, so volume-up makes no start; twenty passes of
// volume-down stop it only once.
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

// Stopping the music on the credits screen survives the step into play, even though the position
// is still set to 0 there.
TEST_F(Controls, MusicStoppedOnCreditsStaysOffIntoPlay) {
    g.screenState = 1;
    g.buttonDelay = 0;
    hold(padVolDown);
    pass();
    hold(padVolDown, false);
    hold(padB);
    pass();
    hold(padB, false);
    ticks(10);
    pass();
    EXPECT_EQ(g.screenState, 0);
    EXPECT_EQ(FakePlatform::positions(), std::vector<int>{0});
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
            EXPECT_EQ(padHeld(FakePlatform::keys, heldPadButtons(), b), b == c.button) << "key " << c.key << " button " << b;
        FakePlatform::keys[c.key] = 0;
    }
}

TEST_F(Controls, DesktopKeysPlayTheGameWithoutAJoystick) {
    joystick = nullptr;
    g.buttonDelay = 0;
    FakePlatform::keys[keyLeft] = 1;
    FakePlatform::keys[keySpace] = 1;
    pass();
    EXPECT_EQ(g.steer, -1);
    EXPECT_TRUE(g.advanceArmed);
    FakePlatform::keys[keyEscape] = 1;
    pass();
    EXPECT_TRUE(g.quitRequested);
}

TEST_F(Controls, WithoutDesktopKeysOrJoystickThePadStepDoesNothing) {
    joystick = nullptr;
    desktopKeys = false;
    // Static so the lambda can use it without a capture.
    static int updates;
    updates = 0;
    platform.joystickUpdate = [] { updates++; };
    g.buttonDelay = 0;
    for (int key : {keyLeft, keySpace, keyEscape, keyMinus}) FakePlatform::keys[key] = 1;
    for (int b = 0; b < padButtonCount; b++) hold(b);
    EXPECT_FALSE(padOpen());
    pass();
    EXPECT_EQ(g.steer, 0);
    EXPECT_FALSE(g.advanceArmed);
    EXPECT_FALSE(g.quitRequested);
    EXPECT_EQ(FakePlatform::musicStops, 0);
    // With no pad open, the joystick is never even polled.
    EXPECT_EQ(updates, 0);
}

TEST_F(Controls, WithoutDesktopKeysOnlyTheJoystickCounts) {
    desktopKeys = false;
    FakePlatform::keys[keyRight] = 1;
    pass();
    EXPECT_EQ(g.steer, 0);
    hold(padRight);
    pass();
    EXPECT_EQ(g.steer, 1);
}

// Return reaches B by a path apart from the pad, so it works with neither desktop keys nor a
// joystick.
TEST_F(Controls, ReturnStillActsAsBWithDesktopKeysOff) {
    desktopKeys = false;
    joystick = nullptr;
    g.buttonDelay = 0;
    FakePlatform::keys[keyReturn] = 1;
    applyAsked(g, readControls());
    EXPECT_TRUE(g.advanceArmed);
}

}  // namespace
