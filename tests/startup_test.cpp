// The game's start-up and shutdown through the fake platform: the order of the
// music and pad calls, the scene prepared before the first frame, the step into
// play, the silent start without a sound device, and the two music failures.
#include "fake_platform.h"
#include "fixtures.h"
#include "game/controls.h"
#include "game/loop.h"
#include "game/music.h"
#include "game/session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

const Calls startCalls = {"musicInit", "musicLoad data/snowtrek.it", "musicStart", "musicSetPosition 10",
                          "joystickOpen 0"};

Session g;

// One start-up per process: it opens the screen and loads every picture.
void started() {
    static bool done = false;
    if (done) return;
    done = true;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    FakePlatform::install();
    startUp(g);
}

TEST(StartUp, TheTitleTunePlaysFromPosition10WithLoopSet) {
    started();
    EXPECT_EQ(FakePlatform::calls(), startCalls);
    EXPECT_EQ(musicModule, &FakePlatform::module);
    EXPECT_EQ(FakePlatform::loopWhenStarted, 1) << "loop must be set before the song starts";
    EXPECT_TRUE(FakePlatform::musicPlaying);
    EXPECT_EQ(FakePlatform::positions(), std::vector<int>{10});
    EXPECT_EQ(joystick, fakeJoystick());
}

TEST(StartUp, TheSceneIsReadyBeforeTheFirstFrame) {
    started();
    EXPECT_EQ(g.terrain.phase, 320u) << "the strip is filled with slope by 320 steps";
    EXPECT_EQ(presentMesh->depth, -50);
    EXPECT_EQ(g.screenState, 2);
    EXPECT_EQ(g.buttonDelay, 5);
    EXPECT_EQ(g.tickCount, 0u);
    EXPECT_FALSE(g.quitRequested);
}

TEST(StartUp, EnteringPlayJumpsToTheTopOfTheSong) {
    started();
    // B held and let go on the story screen, then on the credits, a pass per tick.
    uint32_t slot = 0;
    for (int press = 0; press < 2; press++)
        for (bool held : {true, false})
            for (int i = 0; i < 12; i++) {
                FakePlatform::buttons[padB] = held;
                FakePlatform::now = 50 * ++slot + 1;
                runPass(g, *screen);
            }
    EXPECT_EQ(g.screenState, 0);
    EXPECT_EQ(FakePlatform::positions(), (std::vector<int>{10, 0}));
    EXPECT_TRUE(FakePlatform::musicPlaying);
}

TEST(StartUp, ShutdownClosesThePadBeforeTheMusicGoes) {
    started();
    struct Case {
        const char* what;
        SDL_Joystick* pad;
        Calls calls;
    } cases[] = {
        {"with the pad", fakeJoystick(), {"joystickClose", "musicStop", "musicFree", "musicExit"}},
        {"without a pad", nullptr, {"musicStop", "musicFree", "musicExit"}},
    };
    for (const Case& c : cases) {
        FakePlatform::calls().clear();
        joystick = c.pad;
        endSession(g);
        shutDown();
        EXPECT_EQ(FakePlatform::calls(), c.calls) << c.what;
    }
}

// No device takes the music: the silent driver does, the game goes on with one
// line that says why; a machine with sound says nothing.
TEST(StartUp, WithoutASoundDeviceTheMusicGoesToTheSilentDriverWithOneLine) {
    struct Case {
        bool initFails;
        Calls calls;
        std::string said;
    } cases[] = {
        {false, {"musicInit", "musicLoad data/snowtrek.it"}, ""},
        {true, {"musicInit", "musicInitSilent", "musicLoad data/snowtrek.it"},
         "snowtrek: no usable sound device, playing without sound (no sound here)\n"},
    };
    for (const Case& c : cases) {
        FakePlatform::install();
        FakePlatform::initFails = c.initFails;
        testing::internal::CaptureStderr();
        musicSetup();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
        EXPECT_EQ(FakePlatform::calls(), c.calls);
        EXPECT_EQ(musicModule, &FakePlatform::module);
    }
}

#ifndef _WIN32
// In a forked child, as the game runs it: Linux only (Windows has no fork).
TEST(StartUp, MusicFailuresEndTheProcessWithTheirReason) {
    struct Case {
        bool initFails, silentFails, loadFails;
        const char* message;
    } cases[] = {
        {true, true, false, "Could not initialize sound, reason: no sound here\n"},
        {false, false, true, "Could not load module, reason: no sound here\n"},
        {true, false, true,
         "snowtrek: no usable sound device, playing without sound (no sound here)\n"
         "Could not load module, reason: no sound here\n"},
    };
    for (const Case& c : cases) {
        const fixtures::ChildResult r = fixtures::runChild([&] {
            dup2(STDOUT_FILENO, STDERR_FILENO);
            FakePlatform::install();
            FakePlatform::initFails = c.initFails;
            FakePlatform::silentFails = c.silentFails;
            FakePlatform::loadFails = c.loadFails;
            musicSetup();
            std::printf("went on\n");
        });
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.out, c.message);
    }
}
#endif

}  // namespace
