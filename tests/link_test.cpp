// A run inside a link: without its state hashes, made again when it is opened,
// so that the file it opens as is the run's own file, byte for byte; a run of
// three minutes fits a link of 1 000 characters.
#include "game/statehash.h"
#include "game/tick.h"
#include "replay/link.h"
#include "replay/playback.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

const std::string sourceDir = SNOWTREK_SOURCE_DIR;

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

Replay readRun(const std::string& name) {
    Replay r;
    EXPECT_EQ(readReplayFile(sourceDir + "/tests/replays/" + name + ".snowtrek-replay", r), "");
    return r;
}

size_t base64Length(size_t bytes) { return (bytes * 4 + 2) / 3; }  // without padding, as base64url links have it

// A player who steers under the lowest present: from golden.1's start, as long
// as `ticks` or until GAME OVER, with its state hashes as the game notes them.
Replay chasingRun(uint32_t ticks) {
    Replay r = readRun("golden.1");
    r.steer.clear();
    r.events.clear();
    r.checkpoints.clear();
    const auto w = std::make_unique<World>();
    rebuildStart(*w, r.start);
    while (r.ticks() < ticks && !w->gameOver) {
        // Under the lowest present, where it will be when it reaches his middle.
        int target = w->playerX;
        int32_t lowest = INT32_MIN;
        for (const Present& p : w->presents) {
            if (p.done || p.y <= lowest) continue;
            lowest = p.y;
            Present ahead = p;
            for (int k = (p.y >> 8); k < w->playerY + 32; k++) ahead.update();
            target = (ahead.x >> 8) - 12;  // the catch's middle
        }
        const int8_t steer = int8_t(target > w->playerX + 8 ? 1 : target < w->playerX - 8 ? -1 : 0);
        runTick(*w, steer);
        r.steer.push_back(steer);
        if (r.ticks() % Replay::checkpointTicks == 0) r.checkpoints.push_back(stateHash(*w));
    }
    r.checkpoints.push_back(stateHash(*w));
    r.score = w->score;
    r.misses = w->misses;
    r.ending = w->gameOver ? Replay::gameOver : Replay::quit;
    return r;
}

TEST(Link, EveryCheckedInRunOpensAsItsOwnFile) {
    int runs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(sourceDir + "/tests/replays")) {
        if (entry.path().extension() != ".snowtrek-replay") continue;
        const std::vector<uint8_t> file = fileBytes(entry.path().string());
        Replay r;
        ASSERT_EQ(readReplay(file.data(), file.size(), r), "") << entry.path();
        const std::vector<uint8_t> link = linkOfReplay(r);
        Replay opened;
        ASSERT_EQ(replayOfLink(link.data(), link.size(), opened), "") << entry.path();
        EXPECT_EQ(writeReplay(opened), file) << entry.path();
        EXPECT_LT(link.size(), file.size()) << entry.path();
        runs++;
    }
    EXPECT_GE(runs, 7);
}

// The chasing player's longest run (over two minutes: he loses at last when
// presents come faster than he can cross) carries no state hashes in its link;
// what is left grows with the steering's changes, so at his rate a run of
// three minutes, GAME OVER or not, takes at most 1 000 characters.
TEST(Link, ARunOfThreeMinutesFitsAThousandCharacters) {
    const Replay r = chasingRun(3 * 60 * 20);
    ASSERT_GE(r.ticks(), 2400u) << "the chasing player lost early, score " << r.score;
    ASSERT_EQ(verifyReplay(r), "");
    const std::vector<uint8_t> file = writeReplay(r), link = linkOfReplay(r);
    Replay opened;
    ASSERT_EQ(replayOfLink(link.data(), link.size(), opened), "");
    EXPECT_EQ(writeReplay(opened), file);

    Replay none = r;  // the same run without a tick: what every link carries
    none.steer.clear();
    none.checkpoints.assign(1, 0);
    const size_t fixed = linkOfReplay(none).size();
    const double perTick = double(link.size() - fixed) / r.ticks();
    const size_t threeMinutes = fixed + size_t(perTick * 3600 + 0.5);
    EXPECT_LE(base64Length(threeMinutes), 1000u);
    EXPECT_GT(base64Length(file.size() * 3600 / r.ticks()), 1000u) << "the whole file would fit anyway";
    std::printf("a run of %u ticks: file %zu bytes, link %zu bytes (%zu characters); "
                "three minutes at that rate: %zu characters\n",
                r.ticks(), file.size(), link.size(), base64Length(link.size()), base64Length(threeMinutes));
}

TEST(Link, WhatAFileWouldNotBeALinkIsNot) {
    const Replay golden = readRun("golden.1");
    const std::vector<uint8_t> good = linkOfReplay(golden);
    struct Case {
        const char* what;
        std::vector<uint8_t> link;
        const char* said;
    };
    Replay otherRules = golden, lowerScore = golden, unreachable = golden, edited = golden;
    otherRules.rules = 2;
    lowerScore.score -= 100;
    unreachable.start.tick = 3;
    edited.steer[500] = int8_t(edited.steer[500] == 1 ? -1 : 1);
    std::vector<uint8_t> cut(good.begin(), good.end() - 5), broken = good, versioned = good;
    broken[good.size() / 2] ^= 0x55;
    versioned[0] = 9;
    const Case cases[] = {
        {"nothing", {}, "not a SNOWTREK run's link"},
        {"another version", versioned, "not a SNOWTREK run's link"},
        {"cut short", cut, "damaged: its run does not decompress"},
        {"a byte changed", broken, "damaged: its run does not decompress"},
        {"other rules", linkOfReplay(otherRules), "recorded under rules 2, this game plays rules 1"},
        {"a score it does not make", linkOfReplay(lowerScore), "ends with score 600 and 5 misses, recorded 500 and 5"},
        {"an unreachable start", linkOfReplay(unreachable), "a run that starts before a game can (tick 3)"},
    };
    for (const Case& c : cases) {
        Replay r;
        EXPECT_EQ(replayOfLink(c.link.data(), c.link.size(), r), c.said) << c.what;
    }
    // Steering changed where it changes no score: the link opens as the run that
    // steering makes, with that run's state hashes, not the recorded ones.
    const std::vector<uint8_t> link = linkOfReplay(edited);
    Replay r;
    EXPECT_EQ(replayOfLink(link.data(), link.size(), r), "");
    EXPECT_EQ(r.steer, edited.steer);
    EXPECT_NE(r.checkpoints, golden.checkpoints);
}

}  // namespace

namespace {

// The game's --watch takes a file holding either.
TEST(Link, AFileHoldingALinkIsWatchedAsTheRun) {
    const std::string dir = (std::filesystem::temp_directory_path() / "snowtrek-link-test").string();
    std::filesystem::create_directories(dir);
    const std::string replayFile = sourceDir + "/tests/replays/golden.1.snowtrek-replay";
    const Replay golden = readRun("golden.1");
    const std::vector<uint8_t> link = linkOfReplay(golden), damaged(link.begin(), link.end() - 3);
    const auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return dir + "/" + name;
    };
    struct Case { std::string path; const char* said; } cases[] = {
        {replayFile, ""},
        {write("link", link), ""},
        {write("damaged", damaged), "damaged: its run does not decompress"},
        {write("text", {'h', 'e', 'l', 'l', 'o'}), "not a SNOWTREK replay"},
        {dir + "/none", "No such file or directory"},
    };
    for (const Case& c : cases) {
        Replay r;
        EXPECT_EQ(readReplayOrLinkFile(c.path, r), c.said) << c.path;
        if (!*c.said) {
            EXPECT_EQ(writeReplay(r), fileBytes(replayFile)) << c.path;
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
