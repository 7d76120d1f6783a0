/*
 * Holds the speech texts and the reset that puts a fresh Round over a Game's base and empties both
 * lists of presents.
 */
#include "game/game.h"

const char messageTexts[4][messageSlot] = {
    "brrr it's cold",
    "I hate my job",
    "are we there yet?",
    "is Santa sleeping again?",
};

void Game::startNewGame() {
    static_cast<Round&>(*this) = Round{};
    presents.clear();
    lostPresents.clear();
}
