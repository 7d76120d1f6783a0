#include "game/replaystart.h"

#include "game/objects.h"
#include "game/randomjump.h"
#include "game/statehash.h"
#include "game/tick.h"

#include <algorithm>

namespace {

// The last tick stood the skier at his place after steering; the slope then
// moved him by 0, -1, +1 or -3. Any place that stands him as he stands now will do.
int16_t standingPlace(const Game& g) {
    for (int pulled : {0, 1, -1, 3}) {
        const int x = g.playerX + pulled;
        if (x < 6 || x > 291) continue;
        const Stance there = stanceAt(g.terrain, int16_t(x));
        if (there.playerY == g.playerY && there.parallaxY == g.parallaxY && uint16_t(there.skiFrame) == g.frames.skis)
            return int16_t(x);
    }
    return g.playerX;
}

}  // namespace

ReplayStart captureStart(const Game& g) {
    ReplayStart s;
    s.tick = g.tickCount;
    s.draws = g.random.draws;
    s.playerX = g.playerX;
    s.standX = standingPlace(g);
    s.handAngle = g.handAngle;
    s.handSpeed = g.handSpeed;
    s.buttonDelay = g.buttonDelay;
    s.paused = g.paused;
    s.messageIndex = g.messageIndex;
    s.gotItTimer = g.gotItTimer;
    s.gotItX = g.gotItX;
    s.gotItY = g.gotItY;
    s.missedTimer = g.missedTimer;
    s.missedX = g.missedX;
    s.missedY = g.missedY;
    s.hash = stateHash(g);
    return s;
}

void rebuildStart(Game& g, const ReplayStart& s) {
    g.startNewGame();
    g.screenState = play;
    g.tickCount = s.tick;
    g.random = randomAfter(s.draws);
    // The strip is the last 320 columns the terrain grew.
    g.terrain.phase = s.tick;
    for (int i = 0; i < terrainWidth; i++) g.terrain.step();

    // What steps every tick, every second or every third since the program started.
    const uint32_t t = s.tick;
    g.horizonScroll1 = uint16_t(0 - t / 3);
    g.horizonScroll2 = uint16_t(0 - t / 2);
    g.horizonScroll3 = uint16_t(0 - t);
    g.frames.santa = uint16_t(t / 2 % santaFrames);
    g.frames.nose = uint16_t(t / 2 % noseFrames);
    g.frames.player = uint16_t(t / 2 % playerFrames);
    g.frames.puff = uint16_t(t / 2 % puffFrames);
    g.frames.zzz = uint16_t(t / 3 % zzzFrames);
    // 20 ticks of the first message, then 30 from every 120th tick; a tick counts
    // down before it may start a new one.
    g.messageTimer = uint16_t(t < 120 ? 20 - std::min<uint32_t>(t, 20) : 30 - std::min<uint32_t>(t % 120, 30));
    g.messageIndex = s.messageIndex;

    g.playerX = s.playerX;
    takeStance(g, stanceAt(g.terrain, s.standX));
    g.handAngle = s.handAngle;
    g.handSpeed = s.handSpeed;
    g.buttonDelay = s.buttonDelay;
    g.paused = s.paused;
    g.steer = 0;
    g.advanceArmed = false;
    g.quitRequested = false;
    g.gotItTimer = s.gotItTimer;
    g.gotItX = s.gotItX;
    g.gotItY = s.gotItY;
    g.missedTimer = s.missedTimer;
    g.missedX = s.missedX;
    g.missedY = s.missedY;
}
