/*
 * Keeps the best score and shows the status beside the picture. Each pass, statusStep keeps a lost
 * game's score once, on the pass that first sees gameOver, then hands the platform a status only
 * when it differs from the last one shown.
 */
#include "game/status.h"

#include "game/daily.h"
#include "game/platform.h"

void loadBestScore(Session& game) {
    game.bestScore = platform.loadBest();
    game.shown = ShownStatus{};
}

void keepScore(Session& game) {
    // A score that only equals the best is not saved again.
    if (game.score <= game.bestScore) return;
    game.bestScore = game.score;
    platform.saveBest(game.bestScore);
}

// A race shows the ghosts once the player's run has started them.
static StatusShown statusOf(const Session& game) {
    StatusShown status{game.paused, game.bestScore, game.day ? dayName(game.day) : "", 0, {}};
    if (!game.race.begun) return status;
    status.score = game.score;
    for (const Ghost& g : game.race.ghosts) status.ghosts.push_back({g.name, g.world.score, g.running});
    return status;
}

void statusStep(Session& game) {
    ShownStatus& shown = game.shown;
    if (game.gameOver && !shown.overSeen) keepScore(game);
    shown.overSeen = game.gameOver;
    StatusShown status = statusOf(game);
    if (status == shown.status) return;
    shown.status = std::move(status);
    platform.showStatus(shown.status);
}
