/*
 * Derives each day's run start by playing the title screens of a fresh World, with no input, for a
 * number of ticks the day decides, and converts day numbers to and from YYYY-MM-DD text through
 * std::chrono's civil calendar.
 */
#include "game/daily.h"

#include "game/tick.h"

#include <chrono>
#include <cstdio>

namespace {

uint64_t mix(uint64_t z) {
    z *= 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

}  // namespace

// The result lies from earliestStart to earliestStart + 1199.
uint32_t dailyStartTick(uint32_t day) { return earliestStart + uint32_t(mix(day) % dailyWaitTicks); }

RunStart dailyStart(uint32_t day) {
    World world;  // as the program starts
    // Every tick gets input 0, so the start depends on the day alone.
    for (uint32_t t = dailyStartTick(day); t > 0; t--) runTick(world, 0);
    world.screenState = play;  // B has left the credits
    return RunStart::of(world, false);
}

bool isDailyStart(const RunStart& start, uint32_t day) {
    RunStart unpaused = start;
    // The pause is cleared on a copy so that a run begun paused still matches.
    unpaused.paused = false;
    return unpaused == dailyStart(day);
}

// Negative times clamp to day 0; 86399 seconds is day 0 and 86400 is day 1.
uint32_t dayOf(int64_t unixSeconds) { return uint32_t((unixSeconds >= 0 ? unixSeconds : 0) / 86400); }

std::string dayName(uint32_t day) {
    using namespace std::chrono;
    const year_month_day date{sys_days{days{day}}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()), unsigned(date.day()));
    return text;
}

std::optional<uint32_t> dayNamed(const std::string& text) {
    int y = 0;
    unsigned m = 0, d = 0;
    char end = 0;
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &end) != 3) return std::nullopt;
    using namespace std::chrono;
    const year_month_day date{year{y}, month{m}, day{d}};
    if (!date.ok()) return std::nullopt;
    const int64_t n = sys_days{date}.time_since_epoch().count();
    // Reformatting rejects text that sscanf reads loosely: "2026- 1-07" parses, but it names
    // "2026-01-07", so it fails; n < 1 rejects 1970-01-01.
    if (n < 1 || dayName(uint32_t(n)) != text) return std::nullopt;
    return uint32_t(n);
}
