// A gamepad in the common standard layout, read as the handheld's pad. SDL's
// game-controller mode (sdl12-compat) and the browser's Gamepad API both
// present every pad they know in this layout, each with its own numbering, so
// each backend fills a Gamepad from its numbering and this one table says
// what the game sees:
//
//   d-pad, left stick (dead zone a third)  the stick's eight directions
//   south (A), east (B), Start             B: start, next screen, restart
//   Back / Select                          START: quit, as on the handheld
//   right shoulder / left shoulder         VOL+ / VOL-
//   west (X), north (Y)                    the keyboard's P: pause, go on
//                                          (the SDL 2 editions)
//   Guide, stick clicks                    nothing
#pragma once
#include <cstdint>

struct Gamepad {
    enum Button : uint8_t {
        south, east, west, north, back, guide, start, leftShoulder, rightShoulder,
        dpadUp, dpadDown, dpadLeft, dpadRight, buttonCount,
    };
    static constexpr int16_t deadZone = 32767 / 3;

    bool held[buttonCount] = {};
    int16_t stickX = 0;  // the left stick: -32768 left or up .. 32767 right or down
    int16_t stickY = 0;

    // Whether the handheld's button (PadButton numbering) is held on this pad.
    bool handheldButton(int button) const;
    // The handheld has no pause button: a backend that reads this one turns its
    // press into a press of P.
    bool pauseHeld() const { return held[west] || held[north]; }
};

// Whether the pad is read in the standard layout (desktop and browser builds)
// or by the handheld's own button numbers (the handheld build).
extern bool standardPad;
