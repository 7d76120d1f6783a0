// The controls, read once per pass of the main loop: the keyboard, then the GP2X
// pad. They steer, walk the screen flow with B, restart after a game over, quit
// on START and switch the music on and off.
#pragma once

// GP2X pad buttons (button n is bit n of the console's button word).
enum PadButton {
    padUp = 0, padUpLeft = 1, padLeft = 2, padDownLeft = 3, padDown = 4,
    padDownRight = 5, padRight = 6, padUpRight = 7, padStart = 8, padB = 13,
    padVolUp = 16, padVolDown = 17,
};
constexpr int padButtonCount = 19;

// On a desktop the keys below stand in for the pad: arrows, Space/B, Escape, +/-.
extern bool desktopKeys;
extern bool advanceArmed;  // a B press on a title screen waits for buttonDelay

bool padOpen();
bool padHeld(int button);

void keyboardStep();
void padStep();
