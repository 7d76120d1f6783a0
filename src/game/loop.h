// The life of the game: start-up, the passes of the main loop, shutdown.
#pragma once
#include "game/game.h"
#include "gfx/screen.h"

extern Screen* screen;  // the display, opened at start-up

void startUp(Game& game);
// One pass: the due ticks and a frame into target (shown when it is the display),
// then the controls and the events.
void runPass(Game& game, Screen& target);
// The rest of a pass after its frame: the controls, the event queue, the status.
void handleInput(Game& game);
void handleEvent(Game& game, const InputEvent& event);
void shutDown(Game& game);
