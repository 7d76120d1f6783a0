// The few SDL and libmikmod calls through which the game meets the clock, the
// keys, the pad and the music. The game fills these with the real libraries;
// tests swap in their own to drive the logic without a person.
#pragma once
#include <SDL.h>
#include <cstdint>

struct Platform {
    uint32_t (*getTicks)();
    void (*delay)(uint32_t ms);
    void (*pumpEvents)();
    int (*pollEvent)(SDL_Event* event);
    const uint8_t* (*keyState)();
    void (*joystickUpdate)();
    int (*joystickButton)(SDL_Joystick* stick, int button);
    void (*musicUpdate)();
    bool (*musicActive)();
    void (*musicStart)();
    void (*musicStop)();
    void (*musicSetPosition)(int position);
};

extern Platform platform;        // what the game calls
extern const Platform realPlatform;  // SDL and libmikmod themselves
