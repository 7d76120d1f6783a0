// The fixed-step simulation: 50 ms ticks, as many as are due, then one frame.
#pragma once
#include <cstdint>

constexpr uint32_t tickMs = 50;  // the length of one tick of game time

void runFrame();
void runTick();

// What runFrame shows once the due ticks have run: composeFrame in the game.
// Timing tests put a counter here, since the real frame needs every start-up object.
extern void (*frameHook)();
