// snowtrek-server: the leaderboard, ranking each run by what the game's own
// code makes of it.
#include "gfx/tables.h"
#include "server.h"

int main(int argc, char** argv) {
    buildTables();  // shared read-only by every verifying thread's game
    return serverMain(argc, argv, verifyRun);
}
