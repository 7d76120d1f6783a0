// The snowtrek-server command, with the verifier it ranks by and the clock it
// goes by: the game's own and the system's in the real server, stand-ins in
// the tests of the HTTP layer.
#pragma once
#include "api.h"
#include "verdict.h"

int serverMain(int argc, char** argv, Verifier verify, UnixClock clock = systemClock);
