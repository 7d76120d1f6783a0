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
