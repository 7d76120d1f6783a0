#include "game/status.h"

#include "game/platform.h"
#include "game/state.h"

int32_t bestScore = 0;

// What the platform shows now; the best starts unshown so the first pass shows it.
static bool shownPaused = false;
static int32_t shownBest = -1;
static bool overSeen = false;

void loadBestScore() {
    bestScore = platform.loadBest();
    shownPaused = false;
    shownBest = -1;
    overSeen = false;
}

void keepScore() {
    if (score <= bestScore) return;
    bestScore = score;
    platform.saveBest(bestScore);
}

void statusStep() {
    if (gameOver && !overSeen) keepScore();
    overSeen = gameOver;
    if (paused == shownPaused && bestScore == shownBest) return;
    shownPaused = paused;
    shownBest = bestScore;
    platform.showStatus(paused, bestScore);
}
