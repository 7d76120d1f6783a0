#include "game/status.h"

#include "game/platform.h"

void loadBestScore(Game& game) {
    game.bestScore = platform.loadBest();
    game.shown = ShownStatus{};
}

void keepScore(Game& game) {
    if (game.score <= game.bestScore) return;
    game.bestScore = game.score;
    platform.saveBest(game.bestScore);
}

void statusStep(Game& game) {
    ShownStatus& shown = game.shown;
    if (game.gameOver && !shown.overSeen) keepScore(game);
    shown.overSeen = game.gameOver;
    if (game.paused == shown.paused && game.bestScore == shown.best) return;
    shown.paused = game.paused;
    shown.best = game.bestScore;
    platform.showStatus(game.paused, game.bestScore);
}
