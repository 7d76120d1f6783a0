// The calls through which the game meets the clock, the keys, the pad and the
// music. The game fills these with the backend and libmikmod; tests and tools
// swap in their own to drive the logic without a person.
#pragma once
#include "backend/backend.h"

#include <cstdint>

struct Platform {
    uint32_t (*getTicks)();
    void (*delay)(uint32_t ms);
    void (*pumpEvents)();
    bool (*pollEvent)(InputEvent* event);
    const uint8_t* (*keyState)();  // indexed by Key
    void (*joystickUpdate)();
    int (*joystickButton)(SDL_Joystick* stick, int button);  // the handheld's numbering
    void (*musicUpdate)();
    bool (*musicActive)();
    void (*musicStart)();
    void (*musicStop)();
    void (*musicSetPosition)(int position);
};

extern Platform platform;            // what the game calls
extern const Platform realPlatform;  // the backend and libmikmod themselves
