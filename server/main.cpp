// snowtrek-server: the leaderboard, ranking each run by what the game's own
// code makes of it.
#include "server.h"

int main(int argc, char** argv) { return serverMain(argc, argv, verifyRun); }
