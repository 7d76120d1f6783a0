/*
 * Holds a race's ghosts and plays each one a tick for each of the player's ticks, from its own
 * start. Why a ghost could not start or went astray is written to stderr.
 */
#include "replay/race.h"

#include "game/daily.h"

#include <cstdio>

uint32_t Race::day() const {
    if (!on()) return 0;
    const Replay& first = ghosts.front().run;
    // A ghost whose start is not its day's start gives day 0.
    return first.day != 0 && isDailyStart(first.start, first.day) ? first.day : 0;
}

std::string Race::add(const std::string& name, const Replay& run) {
    if (ghosts.size() == mostGhosts) return "a race has at most " + std::to_string(mostGhosts) + " ghosts";
    Ghost& g = ghosts.emplace_back();
    g.name = name;
    g.run = run;
    return "";
}

void Race::begin() {
    begun = on();
    for (Ghost& g : ghosts) {
        g.playback.heedPauses = false;
        g.running = g.playback.begin(g.world, g.run);
        if (!g.running) std::fprintf(stderr, "snowtrek: ghost %s: %s\n", g.name.c_str(), g.playback.trouble.c_str());
    }
}

void Race::tick() {
    for (Ghost& g : ghosts) {
        if (!g.running) continue;
        // A ghost that has played all its ticks stops with trouble still empty, so only a failed
        // step is logged.
        if (g.playback.done() || !g.playback.step(g.world)) g.running = false;
        if (!g.playback.trouble.empty() && !g.running)
            std::fprintf(stderr, "snowtrek: ghost %s: %s\n", g.name.c_str(), g.playback.trouble.c_str());
    }
}
