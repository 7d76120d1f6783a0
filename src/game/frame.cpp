#include "game/frame.h"

#include "game/loop.h"
#include "game/objects.h"
#include "game/presents.h"
#include "game/state.h"
#include "game/terrain.h"
#include "gfx/pixels.h"
#include "gfx/tables.h"

#include <algorithm>
#include <cstdio>

constexpr uint16_t layerKey = 0xF81F;   // transparent in layers 2 and 3
constexpr uint16_t greyBand = 0xC618;   // behind the trees of layer 3
constexpr int screenRows = 240;

static const char* const storyLines[] = {
    "Santa is on his way to distribute the", "presents but has fallen asleep during",
    "the journey to the city. You must get", "your skis, catch Santa and try to save",
    "the precious falling presents.",
};
static const char* const creditLines[] = {
    "design ...................... quillmor", "programming ................. brisklet",
    "graphics ...................... morvin", "                              brisklet",
    "music ......................... morvin", "testing ........................ tundo",
    "                                selvan", "                                   oki",
};

constexpr int rowPixels = 320;

// Layer 1 hides everything under it; magenta pixels of layers 2 and 3 keep what
// is under them.
static void keyedLayerRun(uint16_t* out, const uint16_t* in, int n) { keyedRun(out, in, n, layerKey); }

// The 320 columns of a 512-wide layer row seen from `scroll` are at most two
// runs, one either side of the seam where the layer wraps.
template <void run(uint16_t*, const uint16_t*, int)>
static void layerRow(uint16_t* out, const uint16_t* row, uint16_t scroll) {
    const int from = scroll & (horizonWidth - 1);
    const int first = std::min(rowPixels, horizonWidth - from);
    run(out, row + from, first);
    run(out + first, row, rowPixels - first);
}

static void fillRow(uint16_t* out, uint16_t colour) { fillRun(out, rowPixels, colour); }

// Each layer row first clears its own band row, then lands where the parallax
// puts it; rows the parallax pushes off the screen are skipped.
void drawBackground() {
    uint16_t* px = screen->pixels;
    const uint16_t* layer1 = horizonImages[0]->pixels;
    const uint16_t* layer2 = horizonImages[1]->pixels;
    const uint16_t* layer3 = horizonImages[2]->pixels;
    const int top2 = 160 - parallaxY / 3;
    const int top3 = 200 - parallaxY / 2;
    for (int i = 0; i < horizonRows; i++)
        layerRow<copyRun<>>(px + rowOffset320[64 + i], layer1 + rowOffset512[i], horizonScroll1);
    for (int i = 0; i < horizonRows; i++) {
        fillRow(px + rowOffset320[i], 0);
        int row = top2 + i;
        if (row >= 0 && row < screenRows)
            layerRow<keyedLayerRun>(px + rowOffset320[row], layer2 + rowOffset512[i], horizonScroll2);
    }
    for (int i = 0; i < horizonRows; i++) {
        fillRow(px + rowOffset320[160 + i], greyBand);
        int row = top3 + i;
        if (row >= 0 && row < screenRows)
            layerRow<keyedLayerRun>(px + rowOffset320[row], layer3 + rowOffset512[i], horizonScroll3);
    }
}

static void drawPresents() {
    for (presentCursor = 0; presentCursor < PresentList.size(); presentCursor++) {
        const Present& p = PresentList[presentCursor];
        presentMesh->centerX = int16_t(p.x >> 8);
        presentMesh->centerY = int16_t(p.y >> 8);
        presentMesh->pitch = p.pitch;
        presentMesh->yaw = p.yaw;
        presentMesh->transform();
        presentMesh->drawTextured();
    }
}

// The strip's lower 50 rows make the snow at the bottom of the screen.
void drawTerrain() {
    for (int i = 0; i < 50; i++)
        keyedRun(screen->pixels + rowOffset320[190 + i], terrainPixels + rowOffset320[70 + i], rowPixels, terrainSky);
}

// A bob of +-5 rows from the sine table; angles wrap as unsigned 32-bit values.
static int bob(uint32_t angle) { return (5 * sinTable[angle % 628]) >> 7; }

static void text(int x, int y, const char* s) { gameFont->drawText(uint16_t(x), uint16_t(y), screen, s); }

static void drawPlayScene(uint32_t t) {
    santaSprite->draw(120, int16_t(bob(10 * t) + 40));
    deerSprites[0]->draw(70, int16_t(bob(10 * t + 45) + 45));
    deerSprites[1]->draw(80, int16_t(bob(10 * t + 40) + 50));
    deerSprites[2]->draw(30, int16_t(bob(10 * t + 80) + 45));
    leadDeerBob = int16_t(bob(10 * t + 85));
    deerSprites[3]->draw(40, int16_t(leadDeerBob + 50));
    noseSprite->draw(40, int16_t(leadDeerBob + 60));
    if (t % 60 <= 29) zzzSprite->draw(int16_t(130 + 10 * zzzSprite->currentFrame), 15);

    char gauge[6];
    for (int k = 0; k < 5; k++) gauge[k] = k < misses ? 'X' : '.';
    gauge[5] = 0;
    char status[64];
    std::snprintf(status, sizeof status, "score %06d   misses %s", score, gauge);
    text(10, 10, status);

    if (!gameOver && messageTimer != 0) text(10, leadDeerBob + 80, messageTexts[messageIndex]);
}

// The hands circle at radius 15: one behind the skier, one in front.
static void drawSkier(uint32_t t) {
    const uint32_t a0 = handAngle % 628, a1 = (handAngle + 50) % 628;
    handSprite->draw(int16_t(playerX + ((15 * sinTable[a1]) >> 8) + 8),
                     int16_t(playerY + ((15 * cosTable[a1]) >> 8) + 20));
    skiSprites[0]->draw(int16_t(playerX - 8), int16_t(playerY + 32));
    playerSprite->draw(playerX, int16_t(playerY + 10));
    skiSprites[1]->draw(int16_t(playerX - 5), int16_t(playerY + 35));
    if (t % 36 <= 17) puffSprite->draw(int16_t(playerX - 30), int16_t(playerY + 20));
    handSprite->draw(int16_t(playerX + ((15 * sinTable[a0]) >> 8) + 6),
                     int16_t(playerY + ((15 * cosTable[a0]) >> 8) + 20));
}

static void drawTexts() {
    if (screenState == 2) {
        for (int i = 0; i < 5; i++) text(25, 100 + 10 * i, storyLines[i]);
        text(25, 160, "Only YOU can save Christmas!");
    }
    if (screenState == 1)
        for (int i = 0; i < 8; i++) text(25, 100 + 10 * i, creditLines[i]);
    if (screenState != 0) {
        logoSprite->draw(1, 10);
        text(100, 185, "press B to start");
    }
    if (gotItTimer != 0) text(gotItX, gotItY, "got it!");
    if (missedTimer != 0) text(missedX, missedY, "missed!");
    if (gameOver) {
        text(104, 120, "   GAME OVER");
        text(100, 140, "press B to start");
        PresentList.clear();
    }
}

void composeFrame() {
    const uint32_t t = tickCount;
    drawBackground();
    if (screenState == 0 && !PresentList.empty()) drawPresents();
    drawTerrain();
    if (screenState == 0) drawPlayScene(t);
    drawSkier(t);
    drawTexts();
    screen->update();
}
