#include "game/status.h"

#include "game/platform.h"

void loadBestScore(Session& game) {
    game.bestScore = platform.loadBest();
    game.shown = ShownStatus{};
}

void keepScore(Session& game) {
    if (game.score <= game.bestScore) return;
    game.bestScore = game.score;
    platform.saveBest(game.bestScore);
}

void statusStep(Session& game) {
    ShownStatus& shown = game.shown;
    if (game.gameOver && !shown.overSeen) keepScore(game);
    shown.overSeen = game.gameOver;
    if (game.paused == shown.paused && game.bestScore == shown.best) return;
    shown.paused = game.paused;
    shown.best = game.bestScore;
    platform.showStatus(game.paused, game.bestScore);
}
