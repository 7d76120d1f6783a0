// The fixed-step simulation: 50 ms ticks, as many as are due, then one frame.
#pragma once
#include "game/game.h"

constexpr uint32_t tickMs = 50;

// Runs every tick that is due by the platform's clock (none while paused) and
// says whether a frame should be shown now. When none is due it sleeps 1 ms.
bool runFrame(Game& game);

// One 50 ms step of the world. It reads nothing but the game: the steering, the
// clock and the music are the caller's.
void runTick(Game& game);

// How the skier stands on the slope with his left ski at column x (6..291): his
// row, the background's parallax and the skis' tilt, from the terrain's heights.
struct Stance {
    int16_t playerY;
    int16_t parallaxY;
    int16_t skiFrame;
};
Stance stanceAt(const Terrain& terrain, int16_t x);
void takeStance(Game& game, const Stance& stance);
