// The life of a session: start-up, the passes of the main loop, shutdown.
// A pass is its frame half (the ticks due and one frame) and its input half
// (what the player asked for, the queued events, the status beside the picture).
#pragma once
#include "game/controls.h"
#include "game/session.h"
#include "gfx/screen.h"

#include <span>

extern Screen* screen;  // the display, opened at start-up

void startUp(Session& session);
// One pass, as the game plays it: the platform's clock, then its input.
void runPass(Session& session, Screen& target);
// The frame half at `now`: the ticks due and, when one was, a frame into target
// (shown when it is the display).
void framePass(Session& session, Screen& target, uint32_t now);
// The input half, from the platform's keys, pad and event queue.
void handleInput(Session& session);
// The input half from values: the controls, the events in order, the status.
void applyInput(Session& session, const Asked& asked, std::span<const InputEvent> events);
// The player leaves: the score counts, and a run not yet over ends as quit.
void endSession(Session& session);
void shutDown();  // the pad and the music
