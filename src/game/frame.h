// Composes one whole frame into the screen's pixels and shows it.
#pragma once

void composeFrame();

// The two full-width passes of every frame, on their own for the benchmarks:
// the three horizon layers with the grey band, and the snow strip over them.
void drawBackground();
void drawTerrain();
