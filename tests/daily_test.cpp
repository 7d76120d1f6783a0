// Today's run: a start a real game reaches, rebuilt exactly by the replay code,
// the same every time for a day and another for another day.
#include "game/daily.h"
#include "game/statehash.h"
#include "replay/file.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Daily, DaysAreNamedBothWays) {
    struct Case {
        const char* text;
        std::optional<uint32_t> day;
    };
    const Case cases[] = {
        {"1970-01-02", 1},        {"2026-12-17", 20804},     {"2026-12-18", 20805},
        {"2024-02-29", 19782},    {"2000-01-01", 10957},     {"2026-02-29", std::nullopt},
        {"2026-13-01", std::nullopt}, {"2026-12-32", std::nullopt}, {"1970-01-01", std::nullopt},
        {"2026-1-05", std::nullopt},  {"2026-12-17x", std::nullopt}, {"+026-12-17", std::nullopt},
        {"", std::nullopt},       {"today", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dayNamed(c.text), c.day) << c.text;
        if (c.day) {
            EXPECT_EQ(dayName(*c.day), c.text);
        }
    }
    EXPECT_EQ(dayOf(1797465600), 20804u);  // 2026-12-17 at midnight UTC
    EXPECT_EQ(dayOf(int64_t(20804) * 86400 - 1), 20803u);
    EXPECT_EQ(dayOf(-5), 0u);
}

TEST(Daily, EachDayStartsWhereARealGameCanAndIsRebuiltExactly) {
    for (uint32_t day : {1u, 20804u, 20805u, 30000u}) {
        const RunStart start = dailyStart(day);
        EXPECT_EQ(start.tick, dailyStartTick(day));
        EXPECT_GE(start.tick, earliestStart);
        EXPECT_LT(start.tick, earliestStart + dailyWaitTicks);

        Replay run;
        run.start = start;
        run.day = day;
        EXPECT_EQ(replayReachable(run), "") << dayName(day);

        World rebuilt;
        rebuildStart(rebuilt, start);
        EXPECT_EQ(stateHash(rebuilt), start.hash) << dayName(day);
        EXPECT_EQ(RunStart::of(rebuilt, false), start) << dayName(day);
        EXPECT_TRUE(isDailyStart(start, day));
    }
}

TEST(Daily, OnlyTheDaysOwnStartIsTheDays) {
    const uint32_t day = 20804;
    RunStart start = dailyStart(day);
    start.paused = true;  // a player may pause before the first tick
    EXPECT_TRUE(isDailyStart(start, day));
    EXPECT_FALSE(isDailyStart(start, day + 1));
    for (auto change : {+[](RunStart& s) { s.tick++; }, +[](RunStart& s) { s.draws++; },
                        +[](RunStart& s) { s.carried.playerX++; }, +[](RunStart& s) { s.hash ^= 1; }}) {
        RunStart other = dailyStart(day);
        change(other);
        EXPECT_FALSE(isDailyStart(other, day));
    }
}

// The function that makes a day's start is part of every day's table: changing
// it would rank one day's runs on other presents.
TEST(Daily, StartsAreSpreadOverTheWaitAndNeverMove) {
    std::set<uint32_t> ticks;
    for (uint32_t day = 20000; day < 20100; day++) ticks.insert(dailyStartTick(day));
    EXPECT_GT(ticks.size(), 90u);
    const RunStart today = dailyStart(20804);  // 2026-12-17
    EXPECT_EQ(today.tick, 425u);
    EXPECT_EQ(today.hash, 3075628619u);
}

}  // namespace
