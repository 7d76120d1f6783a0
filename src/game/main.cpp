// SNOWTREK: catch the presents falling from Santa's sleigh.
#include "game/loop.h"

int main(int, char**) {
    static Game game;
    startUp(game);
    // The backend decides who drives the passes: a plain loop on the desktop
    // and the handheld, the browser's frames in a web page.
    runMainLoop([] { runPass(game, *screen); }, [] { return game.quitRequested; }, [] { shutDown(game); });
    return 0;
}
