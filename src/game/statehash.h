// One number for everything a tick reads and changes: two games with the same
// hash tick on alike. The same on every CPU: fixed widths, fixed order, bytes
// taken little end first.
#pragma once
#include "game/game.h"

#include <cstdint>

uint32_t stateHash(const Game& game);
