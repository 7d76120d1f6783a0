// A running game is one value: four games play the golden script on four
// threads at once, each twice with a fresh game between, and every line of every
// run is the checked-in record's; and what a game becomes does not depend on how
// many frames are drawn of it.
#include "game/controls.h"
#include "game/frame.h"
#include "game/tick.h"
#include "scripted.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(ManyGames, FourThreadsEachPlayTheGoldenScriptTwiceExactly) {
    loadOnce();
    std::vector<ScriptEvent> events;
    ASSERT_TRUE(parseScript((sourceDir + "/tests/golden/replay.script").c_str(), events));
    const std::vector<std::string> golden = goldenLines();
    ASSERT_GT(golden.size(), 1000u);

    constexpr int threads = 4;
    std::vector<std::vector<std::string>> runs(2 * threads);
    std::vector<std::thread> players;
    for (int t = 0; t < threads; t++)
        players.emplace_back([&, t] {
            OwnScreen own;
            Session game;
            runs[2 * t] = playLines(events, game, own.screen);
            game = Session();  // putting a game back is assigning a fresh one
            runs[2 * t + 1] = playLines(events, game, own.screen);
        });
    for (std::thread& p : players) p.join();
    for (size_t r = 0; r < runs.size(); r++) {
        ASSERT_EQ(runs[r].size(), golden.size()) << "run " << r;
        for (size_t i = 0; i < golden.size(); i++) ASSERT_EQ(runs[r][i], golden[i]) << "run " << r << ", slot " << i;
    }
}

// A whole game driven tick by tick (steering back and forth, then nothing, so
// that presents land until the game is lost), with 0, 1 or 3 frames drawn after
// every tick: the worlds are equal after every tick.
TEST(ManyGames, WhatAGameBecomesDoesNotDependOnTheFramesDrawn) {
    loadOnce();
    OwnScreen own;
    World games[3];
    const int framesAfterTick[3] = {0, 1, 3};
    bool lost = false;
    for (uint32_t tick = 0; tick < 4000 && !lost; tick++) {
        for (int k = 0; k < 3; k++) {
            World& g = games[k];
            if (tick == 1) g.screenState = play;
            runTick(g, tick < 1500 ? int16_t(int16_t((tick / 60) % 3) - 1) : int16_t(0));
            for (int f = 0; f < framesAfterTick[k]; f++) composeFrame(g, own.screen);
        }
        ASSERT_TRUE(games[0] == games[1]) << "tick " << tick;
        ASSERT_TRUE(games[0] == games[2]) << "tick " << tick;
        lost = games[0].gameOver;
    }
    EXPECT_TRUE(lost) << "the game should have been lost";
}

}  // namespace
