#include "game/tick.h"

#include "gfx/tables.h"
#include "game/rules.h"

#include <cstddef>

static void countDown(uint16_t& timer) {
    if (timer != 0) timer--;
}

static void nextFrame(uint16_t& frame, uint16_t frameCount) {
    frame++;
    if (frame == frameCount) frame = 0;
}

// Both skis show how the ground tilts between the left and right sample: 3 on
// the level, toward 0 as it falls away to the right, toward 6 to the left.
static int16_t skiFrameFor(int32_t left, int32_t right) {
    const int32_t ratio = (left * 65536) / (right * 256);
    const int32_t pct = (ratio * 25600) >> 16;  // about 100 * left / right
    const int32_t v = (pct - 80) / 6;
    return int16_t(v >= 7 ? 6 : v);
}

Stance stanceAt(const Terrain& terrain, int16_t x) {
    const auto& heights = terrain.heights;
    const int32_t left = heights[x], middle = heights[x + 13], right = heights[x + 26];
    return {int16_t(middle + 70), int16_t((left + middle + right) / 3 + 70), skiFrameFor(left, right)};
}

void takeStance(World& g, const Stance& stance) {
    g.playerY = stance.playerY;
    g.parallaxY = stance.parallaxY;
    g.frames.skis = uint16_t(stance.skiFrame);
}

// The skier: steered, stood on the snow, his skis tilted with it, and pulled
// downhill where it is steep.
static void moveSkier(World& g, int16_t steer) {
    if (g.playerX > skierRightmost) g.playerX = skierRightmost;
    g.handSpeed = handStill;
    if (g.playerX < skierLeftmost) g.playerX = skierLeftmost;

    if (steer == -1) {
        g.playerX -= stepLeft;
        g.handSpeed = handLeft;
    } else if (steer == 1) {
        g.playerX += stepRight;
        g.handSpeed = handRight;
    }

    const int16_t x = g.playerX;
    const Stance stance = stanceAt(g.terrain, x);
    takeStance(g, stance);
    const int16_t skiFrame = stance.skiFrame;

    // Steep ground pulls the skier downhill unless he pushes right, and costs him
    // half of a push right against it.
    const bool even = g.tickCount % 2 == 0;
    if (steer >= 1) {
        if (skiFrame >= 5) g.playerX = int16_t(x - steepPushCost);
    } else if (skiFrame <= 1) {
        g.handSpeed = handGlide;
        if (even) g.playerX = int16_t(x + glidePull);
    } else if (skiFrame >= 5) {
        g.playerX = int16_t(x - steepPull);
    }
}

// The figures' animation, the three layers' scroll and Santa's crew talking.
static void moveScenery(World& g) {
    const bool even = g.tickCount % 2 == 0;
    if (even) {
        nextFrame(g.frames.santa, santaFrames);
        nextFrame(g.frames.player, playerFrames);
        nextFrame(g.frames.puff, puffFrames);
    }
    if (g.tickCount % 3 == 0) {
        nextFrame(g.frames.zzz, zzzFrames);
        g.horizonScroll1--;
    }
    if (even) g.horizonScroll2--;
    g.horizonScroll3--;
    if (even) nextFrame(g.frames.nose, noseFrames);

    if (g.tickCount % messageEvery == 0) {
        g.messageTimer = messageTicks;
        g.messageIndex = uint16_t(g.random.next() % messageCount);
    }
}

// The strip sits 130 rows above a present's centre, so a present counts as
// landed once it has sunk ten rows into the snow or its rim. Left of column 0 the
// linear index runs into the end of the row above; past either end of the strip
// there is nothing to land on.
static bool landed(const Terrain& terrain, int32_t px, int32_t py) {
    if (py <= 130 || py - 130 >= tableRows) return false;
    const int32_t index = rowOffset320[py - 130] + px;
    if (index < 0 || index >= terrainWidth * terrainRows) return false;
    int32_t row = py - 130, column = px;
    for (; column < 0; column += terrainWidth) row--;
    for (; column >= terrainWidth; column -= terrainWidth) row++;
    return terrain.at(row, column) != terrainSky;
}

static void caught(World& g, Present& p) {
    p.done = true;
    g.score += catchPoints;
    g.gotItX = g.playerX;
    g.gotItY = g.playerY;
    g.gotItTimer = signTicks;
    // Ten catches in a row forgive one miss.
    if (uint32_t(g.catchCredit) > uint32_t(catchPoints)) {
        g.catchCredit -= catchPoints;
    } else {
        g.catchCredit = fullCatchCredit;
        if (g.misses != 0) g.misses--;
    }
}

static void missed(World& g, Present& p, int32_t px, int32_t py) {
    g.missedY = int16_t(py - 35);
    g.missedX = int16_t(px);
    if (uint32_t(g.misses) < uint32_t(mostMisses)) {
        g.misses++;
        g.catchCredit = fullCatchCredit;
    } else {
        g.gameOver = true;
    }
    g.missedTimer = signTicks;
    p.done = true;
}

static void releasePresent(World& g) {
    g.spawnCountdown--;
    if (int16_t(g.spawnCountdown) > 0) return;
    g.presents.push_back(Present(releaseX, releaseY, g.random));
    g.spawnInterval -= releaseStep;
    if (int16_t(g.spawnInterval) < int16_t(shortestInterval)) g.spawnInterval = shortestInterval;
    g.spawnCountdown = g.spawnInterval;
}

// A spent present goes at its next turn; the one behind it slides into the same
// place and is handled in this same pass.
static void walkPresents(World& g) {
    const int16_t left = int16_t(g.playerX - 10), top = int16_t(g.playerY + 20);
    const int16_t right = int16_t(g.playerX + 35), bottom = int16_t(g.playerY + 45);
    for (size_t i = 0; i < g.presents.size();) {
        Present& p = g.presents[i];
        if (p.done) {
            g.presents.erase(g.presents.begin() + std::ptrdiff_t(i));
            continue;
        }
        p.update();
        if (p.hitTest(left, top, right, bottom)) caught(g, p);
        // A present can be caught and land in the same tick; it then counts twice.
        const int32_t px = p.x >> 8, py = p.y >> 8;
        if (landed(g.terrain, px, py)) missed(g, p, px, py);
        i++;
    }
    // The game is lost: what was still falling stays in the air for the frame
    // that says so, and is gone after it.
    if (g.gameOver) g.lostPresents.swap(g.presents);
}

void runTick(World& g, int16_t steer) {
    g.handAngle += uint32_t(int32_t(g.handSpeed));
    g.tickCount++;
    g.lostPresents.clear();

    countDown(g.buttonDelay);
    countDown(g.gotItTimer);
    countDown(g.missedTimer);
    countDown(g.messageTimer);

    g.terrain.step();
    moveSkier(g, steer);
    moveScenery(g);

    // Behind the story and credits, and after the game is lost, the world lives
    // on but no present falls.
    if (g.screenState != play || g.gameOver) return;
    releasePresent(g);
    walkPresents(g);
}
