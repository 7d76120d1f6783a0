// SNOWTREK: catch the presents falling from Santa's sleigh.
#include "game/loop.h"
#include "game/verify.h"
#include "game/watch.h"
#include "gfx/tables.h"

#include <cstring>

int main(int argc, char** argv) {
    // Replays, as the snowtrek command passes them on: checked headless, or watched.
    if (argc >= 2 && std::strcmp(argv[1], "--verify") == 0) {
        buildTables();
        return verifyReplayFiles({argv + 2, argv + argc}) == 0 ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--watch") == 0) return watchReplay(argv[2]);

    static Game game;
    startUp(game);
    // The backend decides who drives the passes: a plain loop on the desktop
    // and the handheld, the browser's frames in a web page.
    runMainLoop([] { runPass(game, *screen); }, [] { return game.quitRequested; }, [] { shutDown(game); });
    return 0;
}
