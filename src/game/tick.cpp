#include "game/tick.h"

#include "game/platform.h"

// Until the simulation lands a pass just waits.
void runFrame() { platform.delay(1); }
