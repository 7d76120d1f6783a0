// One pass of the main loop: its event step, and what a quitting pass still does.
#include "fake_platform.h"
#include "game/controls.h"
#include "game/loop.h"
#include "game/state.h"

#include <gtest/gtest.h>

namespace {

struct Pass : ::testing::Test {
    void SetUp() override {
        resetGameState();
        FakePlatform::install();
        joystick = fakeJoystick();
        quitRequested = false;
        advanceArmed = false;
        nextTickTime = 1000;  // keep the simulation out of these passes
        FakePlatform::now = 0;
    }
    void TearDown() override {
        joystick = nullptr;
        FakePlatform::uninstall();
    }
};

TEST_F(Pass, EventStepTable) {
    struct Case {
        const char* what;
        int sym;
        uint8_t type;
        bool quits;
        bool pauses;
    } cases[] = {
        {"Backspace released", SDLK_BACKSPACE, SDL_KEYUP, true, false},
        {"Backspace pressed", SDLK_BACKSPACE, SDL_KEYDOWN, false, false},
        {"P pressed", SDLK_p, SDL_KEYDOWN, false, true},
        {"P released", SDLK_p, SDL_KEYUP, false, false},
        {"Escape released", SDLK_ESCAPE, SDL_KEYUP, false, false},
        {"Return pressed", SDLK_RETURN, SDL_KEYDOWN, false, false},
    };
    for (const Case& c : cases) {
        SetUp();
        FakePlatform::key(c.sym, c.type);
        runPass();
        EXPECT_EQ(quitRequested, c.quits) << c.what;
        EXPECT_EQ(paused, c.pauses) << c.what;
        EXPECT_TRUE(FakePlatform::events.empty()) << c.what;
    }
}

TEST_F(Pass, QuitEventQuits) {
    FakePlatform::quitEvent();
    runPass();
    EXPECT_TRUE(quitRequested);
}

TEST_F(Pass, EachPressOfPFlipsThePause) {
    for (int i = 0; i < 3; i++) FakePlatform::key(SDLK_p, SDL_KEYDOWN);
    runPass();
    EXPECT_TRUE(paused);
    FakePlatform::key(SDLK_p, SDL_KEYDOWN);
    runPass();
    EXPECT_FALSE(paused);
}

TEST_F(Pass, AQuittingPassFinishesItsPadStepAndDrainsTheQueue) {
    FakePlatform::buttons[padStart] = true;
    FakePlatform::buttons[padVolDown] = true;
    FakePlatform::quitEvent();
    FakePlatform::key(SDLK_p, SDL_KEYDOWN);
    FakePlatform::key(SDLK_BACKSPACE, SDL_KEYUP);
    runPass();
    EXPECT_TRUE(quitRequested);
    EXPECT_EQ(FakePlatform::musicStops, 1) << "VOL- after START in the same pad step";
    EXPECT_TRUE(paused) << "events after the quit are still handled";
    EXPECT_TRUE(FakePlatform::events.empty());
}

TEST_F(Pass, APassWithNoTickDueWaitsOneMillisecond) {
    runPass();
    EXPECT_EQ(FakePlatform::delays, 1u);
}

}  // namespace
