// One number for everything a tick reads and changes: two worlds with the same
// hash tick on alike. The same on every CPU: fixed widths, the fields in
// visitWorld's order, bytes taken little end first.
#pragma once
#include "game/world.h"

#include <cstdint>

uint32_t stateHash(const World& world);
