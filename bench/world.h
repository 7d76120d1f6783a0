// The game's start-up without a display or a sound device, shared by every
// benchmark of the program: the real tables, screen, pictures, sprites and model,
// with the fake platform standing in for the clock and the music.
#pragma once
#include "game/session.h"

#include <cstdint>

// Builds everything once; later calls do nothing.
void startWorld();

// The benchmarks' one game.
Session& benchGame();

// Play with `count` presents spread over the sky, each at its own angle, and a
// quiet state: no message, no timers, no game over, the skier in mid-screen.
Session& setUpPlay(int count);

// How long the run that bench/replay_bench.cpp checks took to play, in real time.
double replayPlayMicroseconds();
