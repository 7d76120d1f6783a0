// The controls: what the player asks for in one pass, read from the keyboard
// and the GP2X pad, and the one place that applies it to the session (the
// steering, the screen flow with B, restarting after a game over, quitting,
// the music on and off, the pause).
#pragma once
#include "backend/backend.h"  // the pad's buttons and the keys
#include "game/session.h"

#include <cstdint>

// On a desktop the keys below stand in for the pad: arrows, Space/B, Escape, +/-.
extern bool desktopKeys;
// The pad the game reads, opened at start-up; nullptr when there is none.
extern SDL_Joystick* joystick;

bool padOpen();

// What the player asked for by what was held in one pass. B counts from the
// keyboard's Return and from the pad alike, but only Return's release steps a
// title screen on: the pad's B steps on once its delay has run out.
struct Asked {
    int16_t steer = 0;      // -1 left, +1 right
    bool returnHeld = false;
    bool padB = false;
    bool quit = false;      // START
    bool musicOn = false;   // VOL+
    bool musicOff = false;  // VOL-

    bool operator==(const Asked&) const = default;
};

// The opened pad's buttons held, bit n for button n of the handheld's numbering.
uint32_t heldPadButtons();
// Whether a pad button counts as held: on the pad, or by its desktop key.
bool padHeld(const uint8_t* keys, uint32_t padButtons, int button);
// From the keys held (indexed by Key) and the pad's buttons held.
Asked askedBy(const uint8_t* keys, uint32_t padButtons);
// The same, from the platform's keyboard and the opened pad.
Asked readControls();

void applyAsked(Session& session, const Asked& asked);
// A key, the window or the focus: P pauses, Backspace's release and closing quit,
// losing the focus in play pauses. Each that shows in a run is noted in it.
void applyEvent(Session& session, const InputEvent& event);
