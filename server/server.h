// The snowtrek-server command, with the verifier it ranks by: the game's own in
// the real server, a stand-in in the tests of the HTTP layer.
#pragma once
#include "verdict.h"

int serverMain(int argc, char** argv, Verifier verify);
