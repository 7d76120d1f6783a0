// One 50 ms step of the world: the skier steered and stood on the slope, the
// scenery moved on, presents released, caught and missed.
#pragma once
#include "game/rules.h"
#include "game/world.h"

// It reads nothing but the world and the steering the player asked for (-1
// left, 0, +1 right); the clock, the music and any recording are the caller's.
void runTick(World& world, int16_t steer);

// How the skier stands on the slope with his left ski at column x (6..291): his
// row, the background's parallax and the skis' tilt, from the terrain's heights.
struct Stance {
    int16_t playerY;
    int16_t parallaxY;
    int16_t skiFrame;
};
Stance stanceAt(const Terrain& terrain, int16_t x);
void takeStance(World& world, const Stance& stance);
