// The controls, read once per pass of the main loop: the keyboard, then the GP2X
// pad. They steer, walk the screen flow with B, restart after a game over, quit
// on START and switch the music on and off.
#pragma once
#include "backend/backend.h"  // the pad's buttons
#include "game/game.h"

// On a desktop the keys below stand in for the pad: arrows, Space/B, Escape, +/-.
extern bool desktopKeys;
// The pad the game reads, opened at start-up; nullptr when there is none.
extern SDL_Joystick* joystick;

bool padOpen();
bool padHeld(int button);

void keyboardStep(Game& game);
void padStep(Game& game);
