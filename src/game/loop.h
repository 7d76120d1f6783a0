// The life of the game: start-up, the passes of the main loop, shutdown.
#pragma once
#include "gfx/screen.h"

extern Screen* screen;
extern bool quitRequested;  // the loop ends after the pass that sets it

void startUp();
void runPass();
void handleEvent(const InputEvent& event);
void shutDown();
