// Playing a run back: a recorded run passes wherever the game that plays it has
// been before, and a run changed in any way the reader cannot see (its steering,
// its start, its pauses, its ending) is caught at the first difference. And the
// fastest start the controls allow is one the reader accepts.
#include "fake_platform.h"
#include "game/controls.h"
#include "game/loop.h"
#include "replay/keep.h"
#include "replay/playback.h"
#include "game/run.h"
#include "game/tick.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

Replay kept(const char* name) {
    Replay r;
    EXPECT_EQ(readReplayFile(std::string(SNOWTREK_SOURCE_DIR) + "/tests/replays/" + name, r), "") << name;
    return r;
}

std::string playedInto(Session& game, const Replay& r) {
    ReplayPlayback p;
    if (!p.begin(game, r)) return p.trouble;
    while (!p.done())
        if (!p.step(game)) return p.trouble;
    p.finish(game);
    return p.trouble;
}

TEST(ReplayPlay, ARunPassesWhateverTheGameDidBefore) {
    buildTables();
    const auto game = std::make_unique<Session>();
    // One game plays every run in turn: each starts from where the last left it.
    for (const char* name : {"golden.1.snowtrek-replay", "busy.1.snowtrek-replay", "restart-at-once.2.snowtrek-replay",
                             "paused-start.1.snowtrek-replay", "golden.1.snowtrek-replay"})
        EXPECT_EQ(playedInto(*game, kept(name)), "") << name;
}

TEST(ReplayPlay, ChangedRunsAreCaughtWhereTheyDiffer) {
    buildTables();
    const struct {
        const char* what;
        std::function<void(Replay&)> change;
        const char* trouble;
    } cases[] = {
        {"a tick steered otherwise", [](Replay& r) { r.steer[100] = int8_t(r.steer[100] == 1 ? -1 : 1); },
         "differs from its recording by tick 120"},
        {"the skier elsewhere at the start", [](Replay& r) { r.start.carried.playerX++, r.start.standX++; },
         "its start is not one this game reaches"},
        {"a draw more before the start", [](Replay& r) { r.start.draws += 5; },
         "its start is not one this game reaches"},
        {"a later start", [](Replay& r) { r.start.tick++; }, "its start is not one this game reaches"},
        {"a pause in the middle", [](Replay& r) { r.events.insert(r.events.begin(), {50, RunEvent::focusLost}); },
         "a tick while paused, at tick 51"},
        {"a better score", [](Replay& r) { r.score += 100; }, "ends with score 600 and 5 misses, recorded 700 and 5"},
        {"a quit for a GAME OVER", [](Replay& r) { r.ending = Replay::quit; }, "ends in GAME OVER, recorded as quit"},
        {"a hash", [](Replay& r) { r.checkpoints[30] ^= 1; }, "differs from its recording by tick 620"},
        {"the last hash", [](Replay& r) { r.checkpoints.back() ^= 1; }, "differs from its recording by tick 1087"},
    };
    const Replay golden = kept("golden.1.snowtrek-replay");
    ASSERT_EQ(verifyReplay(golden), "");
    for (const auto& c : cases) {
        Replay r = golden;
        c.change(r);
        EXPECT_EQ(verifyReplay(r), c.trouble) << c.what;
    }
    // Cut short, the run plays on where it was recorded as lost.
    Replay cut = kept("golden.1.snowtrek-replay");
    cut.steer.resize(1000);
    cut.checkpoints.resize(1000 / 20 + 1);
    EXPECT_EQ(verifyReplay(cut), "differs from its recording by tick 1000");
}

// B as early as the screens allow starts a run on tick 25 (the pad's B arms
// the credits in the very pass in which Return, let go, leaves the story), and
// that start reads back as one a game can reach.
TEST(ReplayPlay, TheEarliestStartIsReachable) {
    FakePlatform::install();
    buildTables();
    joystick = fakeJoystick();
    const auto game = std::make_unique<Session>();
    for (uint32_t now = 1; game->screenState != play && now < 10000; now += 50) {
        FakePlatform::now = now;
        runFrame(*game, FakePlatform::now);
        FakePlatform::buttons[inputByName("b")] = game->buttonDelay == 0;
        handleInput(*game);
    }
    EXPECT_EQ(game->tickCount, 25u);
    ASSERT_EQ(game->recording.run.start.tick, 25u) << "the session's recording took the start";
    Replay r;
    static_cast<::Run&>(r) = game->recording.run;
    r.checkpoints = {r.start.hash};
    r.score = r.misses = 0;
    r.ending = Replay::quit;
    const std::vector<uint8_t> bytes = writeReplay(r);
    Replay back;
    EXPECT_EQ(readReplay(bytes.data(), bytes.size(), back), "");
    EXPECT_EQ(verifyReplay(back), "");
}

}  // namespace
