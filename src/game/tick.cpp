#include "game/tick.h"

#include "game/frame.h"
#include "game/objects.h"
#include "game/platform.h"
#include "game/presents.h"
#include "game/random.h"
#include "game/recorder.h"
#include "game/state.h"
#include "game/terrain.h"
#include "gfx/tables.h"

void (*frameHook)() = composeFrame;

void runFrame() {
    const uint32_t now = platform.getTicks();
    if (now <= nextTickTime) {
        platform.delay(1);
        return;
    }
    if (paused) {
        // A pause holds the game where it stopped: the ticks that fall due go by
        // unplayed, so when it ends play goes on one tick per 50 ms instead of
        // catching up on the whole pause at once. The screen is still redrawn.
        nextTickTime += (now - nextTickTime + tickMs - 1) / tickMs * tickMs;
    } else {
        // Catch up with the clock however far behind it is (a busy machine).
        do {
            runTick();
            recorder.tick();
        } while (now > nextTickTime);
    }
    frameHook();
}

static void countDown(uint16_t& timer) {
    if (timer != 0) timer--;
}

// Both skis show how the ground tilts between the left and right sample: 3 on
// the level, toward 0 as it falls away to the right, toward 6 to the left.
static int16_t skiFrameFor(int32_t left, int32_t right) {
    const int32_t ratio = (left * 65536) / (right * 256);
    const int32_t pct = (ratio * 25600) >> 16;  // about 100 * left / right
    const int32_t v = (pct - 80) / 6;
    return int16_t(v >= 7 ? 6 : v);
}

Stance stanceAt(int16_t x) {
    const int32_t left = terrainHeights[x], middle = terrainHeights[x + 13], right = terrainHeights[x + 26];
    return {int16_t(middle + 70), int16_t((left + middle + right) / 3 + 70), skiFrameFor(left, right)};
}

void takeStance(const Stance& stance) {
    playerY = stance.playerY;
    parallaxY = stance.parallaxY;
    skiSprites[0]->currentFrame = uint16_t(stance.skiFrame);
    skiSprites[1]->currentFrame = uint16_t(stance.skiFrame);
}

// The strip sits 130 rows above a present's centre, so a present counts as
// landed once it has sunk ten rows into the snow or its rim. Left of column 0 the
// linear index runs into the end of the row above; past either end of the strip
// there is nothing to land on.
static bool landed(int32_t px, int32_t py) {
    if (py <= 130 || py - 130 >= tableRows) return false;
    const int32_t index = rowOffset320[py - 130] + px;
    if (index < 0 || index >= terrainWidth * terrainRows) return false;
    return terrainPixels[index] != terrainSky;
}

static void caught(Present& p) {
    p.done = true;
    score += 100;
    gotItX = playerX;
    gotItY = playerY;
    gotItTimer = 20;
    // Ten catches in a row forgive one miss.
    if (uint32_t(catchCredit) > 100) {
        catchCredit -= 100;
    } else {
        catchCredit = 1000;
        if (misses != 0) misses--;
    }
}

static void missed(Present& p, int32_t px, int32_t py) {
    missedY = int16_t(py - 35);
    missedX = int16_t(px);
    if (uint32_t(misses) <= 4) {
        misses++;
        catchCredit = 1000;
    } else {
        gameOver = true;
    }
    missedTimer = 20;
    p.done = true;
}

static void releasePresent() {
    spawnCountdown--;
    if (int16_t(spawnCountdown) > 0) return;
    PresentList.push_back(Present(180, 30));
    spawnInterval -= 3;
    if (int16_t(spawnInterval) <= 14) spawnInterval = 15;
    spawnCountdown = spawnInterval;
}

// A spent present goes at its next turn; the one behind it slides into the same
// place and is handled in this same pass.
static void walkPresents() {
    const int16_t left = int16_t(playerX - 10), top = int16_t(playerY + 20);
    const int16_t right = int16_t(playerX + 35), bottom = int16_t(playerY + 45);
    for (presentCursor = 0; presentCursor < PresentList.size();) {
        Present& p = PresentList[presentCursor];
        if (p.done) {
            PresentList.erase(PresentList.begin() + presentCursor);
            continue;
        }
        p.update();
        if (p.hitTest(left, top, right, bottom)) caught(p);
        // A present can be caught and land in the same tick; it then counts twice.
        const int32_t px = p.x >> 8, py = p.y >> 8;
        if (landed(px, py)) missed(p, px, py);
        presentCursor++;
    }
}

void runTick() {
    nextTickTime += tickMs;
    handAngle += uint32_t(int32_t(handSpeed));
    tickCount++;
    platform.musicUpdate();

    countDown(buttonDelay);
    countDown(gotItTimer);
    countDown(missedTimer);
    countDown(messageTimer);

    terrainStep();

    if (playerX > 285) playerX = 285;
    handSpeed = 30;
    if (playerX < 10) playerX = 10;

    if (steer == -1) {
        playerX -= 4;
        handSpeed = 60;
    } else if (steer == 1) {
        playerX += 6;
        handSpeed = -60;
    }

    const int16_t x = playerX;
    const Stance stance = stanceAt(x);
    takeStance(stance);
    const int16_t skiFrame = stance.skiFrame;

    // Steep ground pulls the skier downhill unless he pushes right, and costs him
    // half of a push right against it.
    const bool even = tickCount % 2 == 0;
    if (steer >= 1) {
        if (skiFrame >= 5) playerX = int16_t(x - 3);
    } else if (skiFrame <= 1) {
        handSpeed = 20;
        if (even) playerX = int16_t(x + 1);
    } else if (skiFrame >= 5) {
        playerX = int16_t(x - 1);
    }

    if (even) {
        santaSprite->nextFrame();
        playerSprite->nextFrame();
        puffSprite->nextFrame();
    }
    if (tickCount % 3 == 0) {
        zzzSprite->nextFrame();
        horizonScroll1--;
    }
    if (even) horizonScroll2--;
    horizonScroll3--;
    if (even) noseSprite->nextFrame();

    if (tickCount % 120 == 0) {
        messageTimer = 30;
        messageIndex = uint16_t(gameRandom.next() % 4);
    }

    // Behind the story and credits, and after the game is lost, the world lives
    // on but no present falls.
    if (screenState != 0 || gameOver) return;
    releasePresent();
    walkPresents();
}
