// SNOWTREK: catch the presents falling from Santa's sleigh.
#include "game/loop.h"
#include "gfx/tables.h"
#include "replay/keep.h"
#include "replay/verify.h"
#include "replay/watch.h"

#include <cstring>

int main(int argc, char** argv) {
    // Replays, as the snowtrek command passes them on: checked headless, or watched.
    if (argc >= 2 && std::strcmp(argv[1], "--verify") == 0) {
        buildTables();
        return verifyReplayFiles({argv + 2, argv + argc}) == 0 ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--watch") == 0) return watchReplay(argv[2]);

    static Session session;
    startUp(session);
    // The backend decides who drives the passes: a plain loop on the desktop
    // and the handheld, the browser's frames in a web page. Each run that ends
    // is kept after its pass.
    runMainLoop(
        [] {
            runPass(session, *screen);
            keepEndedRun(session);
        },
        [] { return session.quitRequested; },
        [] {
            endSession(session);
            keepEndedRun(session);
            shutDown();
        });
    return 0;
}
