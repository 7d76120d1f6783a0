#include "backend/gamepad.h"

#include "backend/backend.h"

bool standardPad = SNOWTREK_STANDARD_PAD;

// -1, 0 or +1 along one axis: the d-pad, or else the stick past its dead zone.
static int direction(bool less, bool more, int16_t stick) {
    if (less != more) return more ? 1 : -1;
    if (less) return 0;  // both sides of the d-pad at once cancel out
    return stick > Gamepad::deadZone ? 1 : stick < -Gamepad::deadZone ? -1 : 0;
}

bool Gamepad::handheldButton(int button) const {
    switch (button) {
    case padB: return held[south] || held[east] || held[start];
    case padStart: return held[back];
    case padVolUp: return held[rightShoulder];
    case padVolDown: return held[leftShoulder];
    default: break;
    }
    if (button < padUp || button > padUpRight) return false;
    // The handheld's stick reports one of eight directions, diagonals as
    // buttons of their own, clockwise from up.
    static constexpr int8_t stickButton[3][3] = {
        {padUpLeft, padUp, padUpRight},
        {padLeft, -1, padRight},
        {padDownLeft, padDown, padDownRight},
    };
    const int dx = direction(held[dpadLeft], held[dpadRight], stickX);
    const int dy = direction(held[dpadUp], held[dpadDown], stickY);
    return stickButton[dy + 1][dx + 1] == button;
}
