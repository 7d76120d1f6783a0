// What the game shows beside its picture (the pause sign and the best score) and
// when it keeps a new best, over the fake platform.
#include "fake_platform.h"
#include "game/loop.h"
#include "game/session.h"
#include "game/status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

struct Status : ::testing::Test {
    Session g;

    void SetUp() override {
        FakePlatform::install();
        // Assigning a fresh Session lets tests that call SetUp() again per case begin from a new
        // game.
        g = Session();
    }
    // A pass with no tick due: what follows the frame.
    void pass() { handleInput(g); }
    // The fake's kept best has to be set before loadBestScore reads it.
    void start(int32_t kept) {
        FakePlatform::bestKept = kept;
        loadBestScore(g);
    }
    void TearDown() override { FakePlatform::uninstall(); }
};

// One line is expected for the first pass and one per change. A focus loss while already paused
// adds none, so only the two P presses add lines.
TEST_F(Status, ShownOnTheFirstPassAndThenOnlyWhenItChanges) {
    start(1600);
    g.screenState = play;
    pass();
    pass();
    FakePlatform::key(keyP, InputEvent::keyDown);
    pass();
    pass();
    FakePlatform::events().push_back({InputEvent::focusLost, 0});
    pass();
    FakePlatform::key(keyP, InputEvent::keyDown);
    pass();
    EXPECT_EQ(FakePlatform::statuses(), (Lines{"paused 0 best 1600", "paused 1 best 1600", "paused 0 best 1600"}));
}

TEST_F(Status, AGameThatEndsKeepsItsScoreOnlyWhenItIsTheBest) {
    // A score is saved only when it beats the kept best: equal (1600, 1600) or zero scores are not
    // saved.
    struct Case { int32_t kept, score; bool saved; } cases[] = {
        {0, 1600, true}, {1500, 1600, true}, {1600, 1600, false}, {2000, 1600, false}, {0, 0, false},
    };
    for (const Case& c : cases) {
        // SetUp runs again per case to reinstall the fake and reset the session within one test.
        SetUp();
        start(c.kept);
        g.screenState = 0;
        g.score = c.score;
        pass();
        g.gameOver = true;
        // Two passes with gameOver held still must yield at most one save.
        pass();
        pass();
        const int32_t best = c.saved ? c.score : c.kept;
        EXPECT_EQ(FakePlatform::calls(), c.saved ? Lines{"saveBest " + std::to_string(c.score)} : Lines{})
            << c.kept << " kept, " << c.score << " scored";
        EXPECT_EQ(g.bestScore, best);
        EXPECT_EQ(FakePlatform::statuses().back(), "paused 0 best " + std::to_string(best));
    }
}

TEST_F(Status, EachGameOverIsWeighedOnce) {
    start(0);
    g.screenState = 0;
    g.score = 500;
    g.gameOver = true;
    pass();
    g.score = 0;  // the player restarts...
    g.gameOver = false;
    pass();
    g.score = 900;  // ...and loses again with more
    g.gameOver = true;
    pass();
    // The repeated pass with gameOver still true must not save 900 a second time.
    pass();
    EXPECT_EQ(FakePlatform::calls(), (Lines{"saveBest 500", "saveBest 900"}));
}

TEST_F(Status, QuittingInTheMiddleOfAGameKeepsItsScore) {
    start(700);
    g.screenState = 0;
    g.score = 1200;
    pass();
    // Ending the session without a game over still keeps 1200, since it beats the 700 kept.
    endSession(g);
    EXPECT_EQ(FakePlatform::bestKept, 1200);
}

}  // namespace
