#include "game/frame.h"

#include "game/objects.h"
#include "gfx/pixels.h"
#include "gfx/tables.h"

#include <algorithm>
#include <array>
#include <cstdio>

const char messageTexts[messageCount][messageSlot] = {
    "brrr it's cold",
    "I hate my job",
    "are we there yet?",
    "is Santa sleeping again?",
};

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
void drawBackground(const World& game, Screen& target) {
    uint16_t* px = target.pixels;
    const uint16_t* layer1 = horizonImages[0]->pixels;
    const uint16_t* layer2 = horizonImages[1]->pixels;
    const uint16_t* layer3 = horizonImages[2]->pixels;
    const int top2 = 160 - game.parallaxY / 3;
    const int top3 = 200 - game.parallaxY / 2;
    for (int i = 0; i < horizonRows; i++)
        layerRow<copyRun<>>(px + rowOffset320[64 + i], layer1 + rowOffset512[i], game.horizonScroll1);
    for (int i = 0; i < horizonRows; i++) {
        fillRow(px + rowOffset320[i], 0);
        int row = top2 + i;
        if (row >= 0 && row < screenRows)
            layerRow<keyedLayerRun>(px + rowOffset320[row], layer2 + rowOffset512[i], game.horizonScroll2);
    }
    for (int i = 0; i < horizonRows; i++) {
        fillRow(px + rowOffset320[160 + i], greyBand);
        int row = top3 + i;
        if (row >= 0 && row < screenRows)
            layerRow<keyedLayerRun>(px + rowOffset320[row], layer3 + rowOffset512[i], game.horizonScroll3);
    }
}

// The shared model is only read: each frame turns and projects it through a
// view of its own (the record's copy, with projected corners on this frame's
// stack and the target), so a frame allocates nothing and threads share nothing.
static void drawPresents(const std::vector<Present>& presents, Screen& target) {
    Mesh view = *presentMesh;
    std::array<int16_t, presentCorners> projX, projY;
    if (view.vertexCount > presentCorners) return;  // not the model the game loads
    view.projX = projX.data();
    view.projY = projY.data();
    view.screen = &target;
    for (const Present& p : presents) {
        view.centerX = int16_t(p.x >> 8);
        view.centerY = int16_t(p.y >> 8);
        view.pitch = p.pitch;
        view.yaw = p.yaw;
        view.transform();
        view.drawTextured();
    }
}

// The strip's lower 50 rows make the snow at the bottom of the screen: each
// row is two runs, from where its column 0 is stored to the end, then the rest.
void drawTerrain(const World& game, Screen& target) {
    const uint16_t* strip = game.terrain.pixels.data();
    const int first = game.terrain.first(), firstRun = rowPixels - first;
    for (int i = 0; i < 50; i++) {
        uint16_t* out = target.pixels + rowOffset320[190 + i];
        const uint16_t* row = strip + rowOffset320[70 + i];
        keyedRun(out, row + first, firstRun, terrainSky);
        keyedRun(out + firstRun, row, first, terrainSky);
    }
}

// A bob of +-5 rows from the sine table; angles wrap as unsigned 32-bit values.
static int bob(uint32_t angle) { return (5 * sinTable[angle % 628]) >> 7; }

static void text(Screen& target, int x, int y, const char* s) { gameFont->drawText(uint16_t(x), uint16_t(y), &target, s); }

static void drawPlayScene(const World& game, Screen& target) {
    const uint32_t t = game.tickCount;
    santaSprite->draw(target, game.frames.santa, 120, int16_t(bob(10 * t) + 40));
    deerSprites[0]->draw(target, 0, 70, int16_t(bob(10 * t + 45) + 45));
    deerSprites[1]->draw(target, 0, 80, int16_t(bob(10 * t + 40) + 50));
    deerSprites[2]->draw(target, 0, 30, int16_t(bob(10 * t + 80) + 45));
    const int16_t leadDeerBob = int16_t(bob(10 * t + 85));
    deerSprites[3]->draw(target, 0, 40, int16_t(leadDeerBob + 50));
    noseSprite->draw(target, game.frames.nose, 40, int16_t(leadDeerBob + 60));
    if (t % 60 <= 29) zzzSprite->draw(target, game.frames.zzz, int16_t(130 + 10 * game.frames.zzz), 15);

    char gauge[6];
    for (int k = 0; k < 5; k++) gauge[k] = k < game.misses ? 'X' : '.';
    gauge[5] = 0;
    char status[64];
    std::snprintf(status, sizeof status, "score %06d   misses %s", game.score, gauge);
    text(target, 10, 10, status);

    if (!game.gameOver && game.messageTimer != 0) text(target, 10, leadDeerBob + 80, messageTexts[game.messageIndex]);
}

// The hands circle at radius 15: one behind the skier, one in front. A ghost's
// skier is the same figure, each part drawn faint, without the snow his skis
// throw up: four ghosts' puffs would cloud the slope (and cost the handheld a
// fifth of what the ghosts add to a frame).
template <void (Sprite::*put)(Screen&, uint16_t, int16_t, int16_t) const = &Sprite::draw, bool puff = true>
static void drawSkier(const World& game, Screen& target) {
    const uint32_t t = game.tickCount;
    const int16_t x = game.playerX, y = game.playerY;
    const uint32_t a0 = game.handAngle % 628, a1 = (game.handAngle + 50) % 628;
    (handSprite->*put)(target, 0, int16_t(x + ((15 * sinTable[a1]) >> 8) + 8), int16_t(y + ((15 * cosTable[a1]) >> 8) + 20));
    (skiSprites[0]->*put)(target, game.frames.skis, int16_t(x - 8), int16_t(y + 32));
    (playerSprite->*put)(target, game.frames.player, x, int16_t(y + 10));
    (skiSprites[1]->*put)(target, game.frames.skis, int16_t(x - 5), int16_t(y + 35));
    if (puff && t % 36 <= 17) (puffSprite->*put)(target, game.frames.puff, int16_t(x - 30), int16_t(y + 20));
    (handSprite->*put)(target, 0, int16_t(x + ((15 * sinTable[a0]) >> 8) + 6), int16_t(y + ((15 * cosTable[a0]) >> 8) + 20));
}

void drawGhost(const World& ghost, Screen& target) { drawSkier<&Sprite::drawFaint, false>(ghost, target); }

void drawGhosts(const Race& race, Screen& target) {
    for (const Ghost& g : race.ghosts)
        if (g.running) drawGhost(g.world, target);
}

static void drawTexts(const World& game, Screen& target) {
    if (game.screenState == story) {
        for (int i = 0; i < 5; i++) text(target, 25, 100 + 10 * i, storyLines[i]);
        text(target, 25, 160, "Only YOU can save Christmas!");
    }
    if (game.screenState == credits)
        for (int i = 0; i < 8; i++) text(target, 25, 100 + 10 * i, creditLines[i]);
    if (game.screenState != play) {
        logoSprite->draw(target, 0, 1, 10);
        text(target, 100, 185, "press B to start");
    }
    if (game.gotItTimer != 0) text(target, game.gotItX, game.gotItY, "got it!");
    if (game.missedTimer != 0) text(target, game.missedX, game.missedY, "missed!");
    if (game.gameOver) {
        text(target, 104, 120, "   GAME OVER");
        text(target, 100, 140, "press B to start");
    }
}

void composeFrame(const World& game, Screen& target) {
    drawBackground(game, target);
    // A lost game's last presents hang in the air for the frame that says so.
    const std::vector<Present>& presents = game.gameOver ? game.lostPresents : game.presents;
    if (game.screenState == play && !presents.empty()) drawPresents(presents, target);
    drawTerrain(game, target);
    if (game.screenState == play) drawPlayScene(game, target);
    drawSkier(game, target);
    drawTexts(game, target);
}
