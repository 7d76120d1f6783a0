// The fixed-step simulation: 50 ms ticks, as many as are due, then one frame.
#pragma once

void runFrame();
