#include "game/session.h"

#include "game/daily.h"
#include "game/platform.h"
#include "game/tick.h"

void Session::startRun() {
    if (startAt) rebuildStart(*this, *startAt);
    race.begin();
    recording.start(*this, paused);
    recording.day = day;
}

void Session::startNewGame() {
    World::startNewGame();
    startRun();
}

void Session::playDay(uint32_t d) {
    day = d;
    startAt = dailyStart(d);
}

void Session::playRace(Race r) {
    race = std::move(r);
    day = race.day();
    startAt = race.start();
}

bool runFrame(Session& s, uint32_t now) {
    if (now <= s.nextTickTime) {
        platform.delay(1);
        return false;
    }
    if (s.paused) {
        // A pause holds the game where it stopped: the ticks that fall due go by
        // unplayed, so when it ends play goes on one tick per 50 ms instead of
        // catching up on the whole pause at once. The screen is still redrawn.
        s.nextTickTime += (now - s.nextTickTime + tickMs - 1) / tickMs * tickMs;
        return true;
    }
    // Catch up with the clock however far behind it is (a busy machine).
    do {
        platform.musicUpdate();
        s.nextTickTime += tickMs;
        runTick(s, s.steer);
        s.race.tick();
        s.recording.tick(s, int8_t(s.steer));
        if (s.gameOver) s.recording.finish(s, Run::gameOver, s.bestScore);
    } while (now > s.nextTickTime);
    return true;
}
