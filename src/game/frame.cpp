#include "game/frame.h"

#include "game/loop.h"

void composeFrame() { screen->update(); }
