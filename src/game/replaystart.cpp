#include "game/replaystart.h"

#include "game/controls.h"
#include "game/objects.h"
#include "game/presents.h"
#include "game/randomjump.h"
#include "game/state.h"
#include "game/statehash.h"
#include "game/terrain.h"
#include "game/tick.h"

#include <algorithm>

namespace {

// The last tick stood the skier at his place after steering; the slope then
// moved him by 0, -1, +1 or -3. Any place that stands him as he stands now will do.
int16_t standingPlace() {
    const Stance now = {playerY, parallaxY, int16_t(skiSprites[0]->currentFrame)};
    for (int pulled : {0, 1, -1, 3}) {
        const int x = playerX + pulled;
        if (x < 6 || x > 291) continue;
        const Stance there = stanceAt(int16_t(x));
        if (there.playerY == now.playerY && there.parallaxY == now.parallaxY &&
            uint16_t(there.skiFrame) == uint16_t(now.skiFrame))
            return int16_t(x);
    }
    return playerX;
}

// Figures that step on every second or third tick since the program started.
void animateFor(Sprite* sprite, uint32_t steps) { sprite->currentFrame = uint16_t(steps % sprite->frameCount); }

}  // namespace

ReplayStart captureStart() {
    ReplayStart s;
    s.tick = tickCount;
    s.draws = gameRandom.draws;
    s.playerX = playerX;
    s.standX = standingPlace();
    s.handAngle = handAngle;
    s.handSpeed = handSpeed;
    s.buttonDelay = buttonDelay;
    s.paused = paused;
    s.messageIndex = messageIndex;
    s.gotItTimer = gotItTimer;
    s.gotItX = gotItX;
    s.gotItY = gotItY;
    s.missedTimer = missedTimer;
    s.missedX = missedX;
    s.missedY = missedY;
    s.hash = stateHash();
    return s;
}

void rebuildStart(const ReplayStart& s) {
    screenState = 0;
    newGameValues();
    PresentList.clear();
    tickCount = s.tick;
    gameRandom = randomAfter(s.draws);
    // The strip is the last 320 columns the terrain grew.
    terrainPhase = s.tick;
    for (int i = 0; i < terrainWidth; i++) terrainStep();

    const uint32_t t = s.tick;
    horizonScroll1 = uint16_t(0 - t / 3);
    horizonScroll2 = uint16_t(0 - t / 2);
    horizonScroll3 = uint16_t(0 - t);
    for (Sprite* sprite : {santaSprite, playerSprite, puffSprite, noseSprite}) animateFor(sprite, t / 2);
    animateFor(zzzSprite, t / 3);
    // 20 ticks of the first message, then 30 from every 120th tick; a tick counts
    // down before it may start a new one.
    const uint32_t messageLeft = t < 120 ? 20 - std::min<uint32_t>(t, 20) : 30 - std::min<uint32_t>(t % 120, 30);
    messageTimer = uint16_t(messageLeft);
    messageIndex = s.messageIndex;

    playerX = s.playerX;
    takeStance(stanceAt(s.standX));
    handAngle = s.handAngle;
    handSpeed = s.handSpeed;
    buttonDelay = s.buttonDelay;
    paused = s.paused;
    advanceArmed = false;
    gotItTimer = s.gotItTimer;
    gotItX = s.gotItX;
    gotItY = s.gotItY;
    missedTimer = s.missedTimer;
    missedX = s.missedX;
    missedY = s.missedY;
}
