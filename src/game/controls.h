// The controls, read once per pass of the main loop: the keyboard, then the GP2X
// pad. They steer, walk the screen flow with B, restart after a game over, quit
// on START and switch the music on and off.
#pragma once
#include "backend/backend.h"  // the pad's buttons

// On a desktop the keys below stand in for the pad: arrows, Space/B, Escape, +/-.
extern bool desktopKeys;
extern bool advanceArmed;  // a B press on a title screen waits for buttonDelay

bool padOpen();
bool padHeld(int button);

// The rules' values at the start of a game: score, misses, the catch run and the
// presents' timing.
void newGameValues();

void keyboardStep();
void padStep();
