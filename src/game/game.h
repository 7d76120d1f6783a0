// One running game: everything the controls, the tick and the status change,
// and nothing else. The pictures, the font, the model and the tables are loaded
// once and shared read-only; a game is a plain value, so several can run side by
// side (one per thread) and putting one back is assigning a fresh one.
// Widths are part of the behaviour: 16-bit values wrap, and a few are stored
// unsigned and tested signed.
#pragma once
#include "game/presents.h"
#include "game/random.h"
#include "game/terrain.h"

#include <cstdint>
#include <vector>

// Which screen is up; the B button counts down through them.
enum ScreenState : int32_t { play = 0, credits = 1, story = 2 };

// What every game starts from, at program start and again after GAME OVER.
struct Round {
    int32_t score = 0;
    int32_t misses = 0;
    bool gameOver = false;
    int32_t catchCredit = 1000;     // compared unsigned
    uint16_t spawnCountdown = 10;   // tested as int16
    uint16_t spawnInterval = 100;   // tested as int16

    bool operator==(const Round&) const = default;
};

// The frame each animated figure shows; the strips themselves are shared.
struct FigureFrames {
    uint16_t santa = 0;
    uint16_t nose = 0;
    uint16_t player = 0;
    uint16_t skis = 0;  // both skis, from the slope under them
    uint16_t puff = 0;
    uint16_t zzz = 0;

    bool operator==(const FigureFrames&) const = default;
};

// What the player was last shown beside the picture, so it is shown again only
// when it changes; the best starts unshown so the first pass shows it.
struct ShownStatus {
    bool paused = false;
    int32_t best = -1;
    bool overSeen = false;

    bool operator==(const ShownStatus&) const = default;
};

struct Game : Round {
    // Screen flow and controls
    int32_t screenState = story;
    uint16_t buttonDelay = 5;
    bool paused = false;
    int16_t steer = 0;
    bool advanceArmed = false;   // a B press on a title screen waits for buttonDelay
    bool quitRequested = false;  // the loop ends after the pass that sets it

    // Timing
    uint32_t nextTickTime = 0;
    uint32_t tickCount = 0;

    // The skier
    int16_t playerX = 200;
    int16_t playerY = 150;
    int16_t parallaxY = 0;
    uint32_t handAngle = 0;
    int16_t handSpeed = 40;

    // Background, messages and texts
    uint16_t horizonScroll1 = 0;
    uint16_t horizonScroll2 = 0;
    uint16_t horizonScroll3 = 0;
    uint16_t messageTimer = 20;
    uint16_t messageIndex = 0;
    uint16_t gotItTimer = 0;
    int16_t gotItX = 0, gotItY = 0;
    uint16_t missedTimer = 0;
    int16_t missedX = 0, missedY = 0;

    // The world
    std::vector<Present> presents;      // falling, in release order
    std::vector<Present> lostPresents;  // those falling when the game was lost, shown on its first frame
    Random random;
    Terrain terrain = Terrain::prepared();
    FigureFrames frames;

    // Beside the picture
    int32_t bestScore = 0;
    ShownStatus shown;

    // B after GAME OVER: the score and the rules start again; the world goes on.
    void startNewGame();

    bool operator==(const Game&) const = default;
};

// The speech bubbles' texts, each in a zero-padded slot.
constexpr int messageSlot = 30;
extern const char messageTexts[4][messageSlot];
