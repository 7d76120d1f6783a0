// Composes one whole frame of a game into a screen's pixels. Drawing reads the
// game and changes nothing in it, so any number of frames (or none) may be
// drawn between ticks; the shared pictures and model are only read, so several
// threads may draw their own games into their own screens at once.
#pragma once
#include "game/world.h"
#include "gfx/screen.h"
#include "replay/race.h"

void composeFrame(const World& world, Screen& target);

// A race draws, over the player's whole frame, each running ghost's skier at
// half its opacity; nothing else of a ghost's world shows.
void drawGhost(const World& ghost, Screen& target);
void drawGhosts(const Race& race, Screen& target);

// The two full-width passes of every frame, on their own for the benchmarks:
// the three horizon layers with the grey band, and the snow strip over them.
void drawBackground(const World& world, Screen& target);
void drawTerrain(const World& world, Screen& target);

// The speech bubbles' texts, each in a zero-padded slot.
constexpr int messageSlot = 30;
extern const char messageTexts[messageCount][messageSlot];
