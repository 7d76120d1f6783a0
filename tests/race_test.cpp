// Races and today's run, played through the real game's passes on the golden
// script: a race changes nothing of the player's game and only draws the
// ghosts; every run of a race or of a day starts at its start.
#include "game/daily.h"
#include "game/frame.h"
#include "game/loop.h"
#include "game/statehash.h"
#include "replay/keep.h"
#include "replay/playback.h"
#include "scripted.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace {

Replay readRun(const std::string& name) {
    Replay r;
    EXPECT_EQ(readReplayFile(sourceDir + "/tests/replays/" + name + ".snowtrek-replay", r), "") << name;
    return r;
}

// A record line's frame hash, and the line without it: the slot and the state.
std::string frameOf(const std::string& line) {
    const size_t first = line.find(' '), second = line.find(' ', first + 1);
    return line.substr(first + 1, second - first - 1);
}
std::string stateOf(const std::string& line) {
    const size_t first = line.find(' '), second = line.find(' ', first + 1);
    return line.substr(0, first) + line.substr(second);
}
std::string hashText(const std::vector<uint16_t>& pixels) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx",
                  static_cast<unsigned long long>(frameHash(pixels.data(), int(pixels.size()))));
    return text;
}

// The golden script played whole, as the game plays it: from a fresh platform
// to the session's end, every run kept.
void playGolden(Session& game, const std::function<void(const Slot&)>& after = [](const Slot&) {}) {
    FakePlatform::reset();
    OwnScreen shown;
    playScript(goldenScript(), game, shown.screen, after);
    endSession(game);
    keepEndedRun(game);
}

std::vector<Replay> keptRuns(const char* which) {
    std::vector<Replay> runs;
    for (const auto& [kept, bytes] : FakePlatform::runsKept()) {
        if (kept != which) continue;
        Replay& r = runs.emplace_back();
        EXPECT_EQ(readReplay(bytes.data(), bytes.size(), r), "");
    }
    return runs;
}

// The golden game raced against its own first run: the same inputs from the
// same start. Until that run ends, every slot's state is the golden record's,
// the plain frame under the ghost is the golden record's frame, the frame shown
// is that frame with the player's own skier drawn faint over it, and the ghost's
// world is the player's. The restart after GAME OVER starts at the ghost's start.
TEST(Race, AGhostWithThePlayersInputsOnlyDrawsItsSkierOverThePlainFrame) {
    loadOnce();
    const std::vector<std::string> golden = goldenLines();
    const Replay ghost = readRun("golden.1");
    OwnScreen shown, plain;
    auto game = std::make_unique<Session>();
    Race race;
    ASSERT_EQ(race.add("best", ghost), "");
    game->playRace(race);
    EXPECT_EQ(game->day, 0u);

    size_t compared = 0, ghostShown = 0;
    bool runEnded = false, frameOfTheStartDrawn = false;
    std::optional<RunStart> secondStart;
    FakePlatform::reset();
    playScript(goldenScript(), *game, shown.screen, [&](const Slot& s) {
        const Session& g = *game;
        if (runEnded && !secondStart && g.recording.playing) secondStart = g.recording.run.start;
        if (runEnded || !g.race.begun) return;
        std::string line = s.line;
        for (const std::string& name : s.shots) line += " " + name;
        ASSERT_LT(s.number, golden.size());
        ASSERT_EQ(stateOf(line), stateOf(golden[s.number])) << "slot " << s.number;
        // The run started in this slot's input half, after its frame was drawn.
        if (!std::exchange(frameOfTheStartDrawn, true)) return;
        composeFrame(g, plain.screen);
        ASSERT_EQ(hashText(plain.pixels), frameOf(golden[s.number])) << "slot " << s.number;
        if (g.race.ghosts[0].running) {
            ASSERT_EQ(stateHash(g.race.ghosts[0].world), stateHash(g)) << "slot " << s.number;
            const std::vector<uint16_t> under = plain.pixels;
            drawGhost(g, plain.screen);
            ghostShown += plain.pixels != under;
        }
        ASSERT_TRUE(plain.pixels == shown.pixels) << "slot " << s.number;
        compared++;
        runEnded = g.gameOver;
    });
    endSession(*game);
    keepEndedRun(*game);
    EXPECT_GT(compared, 1000u);
    EXPECT_EQ(ghostShown, compared);
    ASSERT_TRUE(secondStart);
    EXPECT_EQ(secondStart->tick, ghost.start.tick);
    EXPECT_EQ(secondStart->hash, ghost.start.hash);

    const std::vector<Replay> last = keptRuns("last");
    ASSERT_EQ(last.size(), 2u);
    EXPECT_TRUE(static_cast<const ::Run&>(last[0]) == static_cast<const ::Run&>(ghost)) << "the race's run is the ghost's";
    EXPECT_EQ(last[1].start.hash, ghost.start.hash);
    EXPECT_EQ(last[1].day, 0u);
}

// The status beside the picture: the ghosts appear once the run has started
// them, with their scores, and one whose run has ended says so.
TEST(Race, TheStatusShowsEachGhostsScoreAndItsEnd) {
    loadOnce();
    auto game = std::make_unique<Session>();
    Race race;
    ASSERT_EQ(race.add("best", readRun("golden.1")), "");
    ASSERT_EQ(race.add("short", readRun("golden.2")), "");
    game->playRace(race);
    playGolden(*game);
    std::vector<std::string> statuses;
    for (const std::string& s : FakePlatform::statuses()) statuses.push_back(s);
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "paused 0 best 0 score 0 best 0 short 0"), statuses.end());
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "paused 0 best 0 score 0 best 0 short 0 ended"),
              statuses.end());
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "paused 0 best 0 score 100 best 100 short 0 ended"),
              statuses.end());
    EXPECT_EQ(statuses.front(), "paused 0 best 0") << "no ghost before the run starts";
}

TEST(Race, TakesAtMostFourGhosts) {
    Race race;
    const Replay r = readRun("golden.2");
    for (int i = 0; i < 4; i++) EXPECT_EQ(race.add("g" + std::to_string(i), r), "");
    EXPECT_EQ(race.add("fifth", r), "a race has at most 4 ghosts");
    EXPECT_EQ(race.ghosts.size(), 4u);
}

// Today's run on the golden script's inputs: every run starts at the day's
// start, is kept with its day, verifies, and the day's best is kept as daily;
// another day's runs meet other presents.
TEST(Daily, EveryRunOfTheDayStartsAtItsStartAndTheBestIsKept) {
    loadOnce();
    std::vector<Replay> daysRuns[2];
    for (uint32_t day : {20804u, 20805u}) {
        auto game = std::make_unique<Session>();
        game->playDay(day);
        playGolden(*game);
        const std::vector<Replay> last = keptRuns("last"), daily = keptRuns("daily");
        ASSERT_EQ(last.size(), 2u);
        for (const Replay& r : last) {
            EXPECT_EQ(r.day, day);
            EXPECT_TRUE(isDailyStart(r.start, day));
            EXPECT_EQ(verifyReplay(r), "");
        }
        // The second run quits at once: it is the day's best only if the first scored nothing.
        ASSERT_FALSE(daily.empty());
        EXPECT_TRUE(static_cast<const ::Run&>(daily.front()) == static_cast<const ::Run&>(last[0]));
        EXPECT_EQ(daily.size(), last[0].score > last[1].score ? 1u : 2u);
        daysRuns[day - 20804] = last;
        const std::vector<std::string>& statuses = FakePlatform::statuses();
        EXPECT_EQ(statuses.front(), "paused 0 best 0 day " + dayName(day));
    }
    EXPECT_NE(daysRuns[0][0].checkpoints, daysRuns[1][0].checkpoints) << "two days, the same presents";

    // Racing a day's run makes the player's runs that day's; racing one whose
    // start is not its day's (a file claiming a day it does not start at) does not.
    Race race;
    ASSERT_EQ(race.add("today", daysRuns[0][0]), "");
    EXPECT_EQ(race.day(), 20804u);
    auto game = std::make_unique<Session>();
    game->playRace(race);
    playGolden(*game);
    for (const Replay& r : keptRuns("last")) EXPECT_EQ(r.day, 20804u);
    EXPECT_FALSE(keptRuns("daily").empty());
    Replay claims = readRun("golden.1");
    claims.day = 20804;
    Race claimed;
    ASSERT_EQ(claimed.add("claims", claims), "");
    EXPECT_EQ(claimed.day(), 0u);
}

}  // namespace
