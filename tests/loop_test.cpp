// One pass of the main loop: its event step, and what a quitting pass still does.
#include "fake_platform.h"
#include "game/controls.h"
#include "game/loop.h"
#include "game/session.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh Session and a fake platform standing in for input, sound and timing.
struct Pass : ::testing::Test {
    Session g;
    Screen target;  // never drawn into: no tick falls due in these passes

    void SetUp() override {
        FakePlatform::install();
        joystick = fakeJoystick();
        g = Session();
        // The tick set well in the future keeps these passes from running a tick, which target
        // relies on.
        g.nextTickTime = 1000;
    }
    void pass() { runPass(g, target); }
    void TearDown() override {
        // The joystick is cleared before the fake platform it came from is removed.
        joystick = nullptr;
        FakePlatform::uninstall();
    }
};

TEST_F(Pass, EventStepTable) {
    struct Case {
        const char* what;
        int sym;
        InputEvent::Type type;
        bool quits;
        bool pauses;
    } cases[] = {
        {"Backspace released", keyBackspace, InputEvent::keyUp, true, false},
        {"Backspace pressed", keyBackspace, InputEvent::keyDown, false, false},
        {"P pressed", keyP, InputEvent::keyDown, false, true},
        {"P released", keyP, InputEvent::keyUp, false, false},
        {"Escape released", keyEscape, InputEvent::keyUp, false, false},
        {"Return pressed", keyReturn, InputEvent::keyDown, false, false},
        {"focus lost on the story", 0, InputEvent::focusLost, false, false},
    };
    for (const Case& c : cases) {
        // Each case starts again from a fresh Session.
        SetUp();
        FakePlatform::key(c.sym, c.type);
        pass();
        // Backspace quits only when released and P pauses only when pressed; Escape, Return and
        // focus loss on the story screen do neither.
        EXPECT_EQ(g.quitRequested, c.quits) << c.what;
        EXPECT_EQ(g.paused, c.pauses) << c.what;
        // A pass empties the event queue whatever the event was.
        EXPECT_TRUE(FakePlatform::events().empty()) << c.what;
    }
}

TEST_F(Pass, QuitEventQuits) {
    FakePlatform::quitEvent();
    pass();
    EXPECT_TRUE(g.quitRequested);
}

TEST_F(Pass, EachPressOfPFlipsThePause) {
    // Each press toggles, so three presses in one pass leave the game paused and a fourth resumes
    // it.
    for (int i = 0; i < 3; i++) FakePlatform::key(keyP, InputEvent::keyDown);
    pass();
    EXPECT_TRUE(g.paused);
    FakePlatform::key(keyP, InputEvent::keyDown);
    pass();
    EXPECT_FALSE(g.paused);
}

TEST_F(Pass, LosingFocusPausesPlayOnly) {
    for (const ScreenState screen : {story, credits, play}) {
        SetUp();
        g.screenState = screen;
        FakePlatform::events().push_back({InputEvent::focusLost, 0});
        pass();
        // Losing focus sets the pause only on the play screen.
        EXPECT_EQ(g.paused, screen == play) << "screen " << screen;
    }
}

TEST_F(Pass, LosingFocusPausesAndNeverResumes) {
    g.screenState = play;
    FakePlatform::events().push_back({InputEvent::focusLost, 0});
    FakePlatform::events().push_back({InputEvent::focusLost, 0});
    pass();
    // Focus loss sets paused rather than flipping it.
    EXPECT_TRUE(g.paused) << "a second loss does not undo the first";
    FakePlatform::key(keyP, InputEvent::keyDown);
    pass();
    EXPECT_FALSE(g.paused) << "the player resumes with P";
}

TEST_F(Pass, AQuittingPassFinishesItsPadStepAndDrainsTheQueue) {
    // A quit, a P press and a Backspace release all queued in one pass with START and VOL- held.
    FakePlatform::buttons[padStart] = true;
    FakePlatform::buttons[padVolDown] = true;
    FakePlatform::quitEvent();
    FakePlatform::key(keyP, InputEvent::keyDown);
    FakePlatform::key(keyBackspace, InputEvent::keyUp);
    pass();
    EXPECT_TRUE(g.quitRequested);
    // The pad step still handles VOL- after START although the quit is pending.
    EXPECT_EQ(FakePlatform::musicStops, 1) << "VOL- after START in the same pad step";
    EXPECT_TRUE(g.paused) << "events after the quit are still handled";
    EXPECT_TRUE(FakePlatform::events().empty());
}

TEST_F(Pass, APassWithNoTickDueWaitsOneMillisecond) {
    pass();
    // A pass with no tick due makes exactly one delay call.
    EXPECT_EQ(FakePlatform::delays, 1u);
}

}  // namespace
