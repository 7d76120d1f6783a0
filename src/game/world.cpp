/*
 * Resets Round's fields and both present lists; the rest of the world continues.
 */
#include "game/world.h"

void World::startNewGame() {
    static_cast<Round&>(*this) = Round{};
    presents.clear();
    lostPresents.clear();
}
