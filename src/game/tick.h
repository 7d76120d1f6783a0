// The fixed-step simulation: 50 ms ticks, as many as are due, then one frame.
#pragma once
#include <cstdint>

constexpr uint32_t tickMs = 50;  // the length of one tick of game time

void runFrame();
void runTick();

// How the skier stands on the slope with his left ski at column x (6..291): his
// row, the background's parallax and the skis' tilt, from the terrain's heights.
struct Stance {
    int16_t playerY;
    int16_t parallaxY;
    int16_t skiFrame;
};
Stance stanceAt(int16_t x);
void takeStance(const Stance& stance);

// What runFrame shows once the due ticks have run: composeFrame in the game.
// Timing tests put a counter here, since the real frame needs every start-up object.
extern void (*frameHook)();
