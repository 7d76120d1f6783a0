// snowtrek-soak: the real game, headless, for a long stretch of random play, with
// the rules that must hold checked after every tick.
//
//   snowtrek-soak TICKS [SEED]
//
// Run from the repository root (it loads data/). Each pass of the main loop gets
// exactly one tick by moving the fake clock 50 ms (none while paused, when the
// clock stands still, so the game never has a backlog to catch up), and every
// fourth tick composes a frame. The input is a random player: steering held for
// a while, B and Return now and then, pauses, the music buttons; never START or
// Backspace, which would end the run. Exits 1 at the first broken rule.
#include "args.h"
#include "fake_platform.h"
#include "game/controls.h"
#include "game/frame.h"
#include "game/loop.h"
#include "game/objects.h"
#include "game/tick.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int frameEvery = 4;
// Presents are released at most every 15 ticks and land within a few hundred.
constexpr size_t presentBound = 64;

uint64_t rngState = 0;
uint32_t random(uint32_t below) {
    rngState ^= rngState << 13;  // xorshift64: the game's own rand() stays untouched
    rngState ^= rngState >> 7;
    rngState ^= rngState << 17;
    return uint32_t(rngState % below);
}

// The first broken rule, or "".
std::string brokenRule(const Session& g) {
    char why[160] = "";
    const auto [low, high] = std::minmax_element(g.terrain.heights.begin(), g.terrain.heights.end());
    const int32_t misses = g.misses, playerX = g.playerX, screenState = g.screenState;
    if (misses < 0 || misses > 5)
        std::snprintf(why, sizeof why, "misses %d outside 0..5", misses);
    else if (playerX < 5 || playerX > 291)
        std::snprintf(why, sizeof why, "playerX %d outside 5..291", playerX);
    else if (*low < 74 || *high > 107)
        std::snprintf(why, sizeof why, "terrain heights %d..%d outside 74..107", *low, *high);
    else if (int16_t(g.spawnInterval) < 15)
        std::snprintf(why, sizeof why, "spawnInterval %d below 15", int16_t(g.spawnInterval));
    else if (g.presents.size() > presentBound)
        std::snprintf(why, sizeof why, "%zu presents, more than %zu", g.presents.size(), presentBound);
    else if (screenState < 0 || screenState > 2)
        std::snprintf(why, sizeof why, "screenState %d", screenState);
    return why;
}

// A random player: each input is held for a random stretch, then let go.
struct Player {
    int steering = 0, steerLeft = 0;  // the pad direction held, and for how many more ticks
    int bLeft = 0, returnLeft = 0, volUpLeft = 0, volDownLeft = 0, pauseLeft = 0;

    void act() {
        static const int directions[] = {-1, 2, 6, 1, 7, 3, 5};  // none, left, right, the diagonals
        if (--steerLeft <= 0) {
            steering = directions[random(7)];
            steerLeft = 1 + int(random(40));
        }
        for (int d : directions)
            if (d >= 0) FakePlatform::buttons[d] = d == steering;
        hold(13, bLeft, 150);                 // B
        hold(16, volUpLeft, 400);             // VOL+
        hold(17, volDownLeft, 400);           // VOL-
        if (returnLeft > 0) returnLeft--;
        else if (random(300) == 0) returnLeft = 1 + int(random(3));
        FakePlatform::keys[keyReturn] = returnLeft > 0;
        // P goes down now and then, and once more a few passes later.
        if (pauseLeft > 0 && --pauseLeft == 0) FakePlatform::key(keyP, InputEvent::keyDown);
        else if (pauseLeft == 0 && random(1500) == 0) {
            FakePlatform::key(keyP, InputEvent::keyDown);
            pauseLeft = 1 + int(random(20));
        }
    }
    static void hold(int button, int& left, uint32_t oneIn) {
        if (left > 0) left--;
        else if (random(oneIn) == 0) left = 1 + int(random(4));
        FakePlatform::buttons[button] = left > 0;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (int status = checkArguments(argc, argv, 1, 2, "TICKS [SEED]"); status >= 0) return status;
    const uint32_t ticks = uint32_t(std::strtoul(argv[1], nullptr, 10));
    rngState = argc == 3 ? std::strtoull(argv[2], nullptr, 10) * 2654435761u + 1 : 1;

    startHeadlessGame();
    joystick = fakeJoystick();
    static Session game;

    Player player;
    size_t mostPresents = 0;
    uint32_t games = 0, passes = 0, framesDue = 0, frames = 0;
    bool wasOver = false;
    while (game.tickCount < ticks) {
        player.act();
        const uint32_t before = game.tickCount;
        if (!game.paused) FakePlatform::now += 50;
        if (runFrame(game, FakePlatform::now) && ++framesDue % frameEvery == 0) {
            composeFrame(game, *screen);
            frames++;
        }
        handleInput(game);
        passes++;
        if (game.quitRequested) {
            std::fprintf(stderr, "tick %u: the game quit\n", game.tickCount);
            return 1;
        }
        if (game.tickCount - before > 1) {
            std::fprintf(stderr, "tick %u: %u ticks in one pass\n", game.tickCount, game.tickCount - before);
            return 1;
        }
        const std::string broken = brokenRule(game);
        if (!broken.empty()) {
            std::fprintf(stderr, "tick %u: %s\n", game.tickCount, broken.c_str());
            return 1;
        }
        mostPresents = std::max(mostPresents, game.presents.size());
        if (game.gameOver && !wasOver) games++;
        wasOver = game.gameOver;
    }
    std::printf("%u ticks, %u passes, %u frames composed, %u games over, at most %zu presents, score %d\n",
                game.tickCount, passes, frames, games, mostPresents, game.score);
    return 0;
}
