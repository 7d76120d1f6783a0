// The game's generator as it is after any number of draws since the program
// started, in time that grows with the number's digits rather than its size: a
// replay's start names the draws, and a hostile one may name 2^64.
#pragma once
#include "game/random.h"

Random randomAfter(uint64_t draws);
