// A run's start: taken from the game when B starts it, and built again from a
// replay into a game that may have done anything before.
#pragma once
#include "game/game.h"
#include "game/replayfile.h"

ReplayStart captureStart(const Game& game);

// Puts `game` in the state `start` describes (a replay's, already checked by its
// reader): the rules at their new-game values, no presents, the terrain, scrolls,
// figures and generator as `start.tick` ticks and `start.draws` draws leave them,
// and the rest as recorded. The clock, the best score and what is shown beside
// the picture stay the game's own.
void rebuildStart(Game& game, const ReplayStart& start);
