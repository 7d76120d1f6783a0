// Today's run: one start a day, the same for every player on every edition, so
// that a day's scores are made on the same presents. A day is counted in whole
// days from 1970-01-01 UTC.
//
// The start is the one a player reaches who leaves the title screens, touching
// nothing else, a number of ticks after the program started that the day
// decides: earliestStart plus the day, mixed by SplitMix64's finaliser, modulo
// dailyWaitTicks. Playing those ticks of the title screens in a fresh world
// gives the generator's position, the terrain and the skier's place, so the
// start is one a real game reaches and the replay reader accepts.
#pragma once
#include "game/run.h"

#include <cstdint>
#include <optional>
#include <string>

constexpr uint32_t dailyWaitTicks = 1200;  // the title screens' wait varies over a minute

// How many ticks the title screens last before `day`'s run starts.
uint32_t dailyStartTick(uint32_t day);

// The start of `day`'s run (not paused).
RunStart dailyStart(uint32_t day);

// Whether `start` is `day`'s start, however the run was paused when it began.
bool isDailyStart(const RunStart& start, uint32_t day);

// Days and their names: the day of a moment (seconds since 1970-01-01 UTC), and
// "2026-12-17" both ways; nullopt for any other text or a day before 1970-01-02.
uint32_t dayOf(int64_t unixSeconds);
std::string dayName(uint32_t day);
std::optional<uint32_t> dayNamed(const std::string& text);
