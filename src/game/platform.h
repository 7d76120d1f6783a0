// The calls through which the game meets the clock, the keys, the pad and the
// music. The game fills these with the backend and libmikmod; tests and tools
// swap in their own to drive the logic without a person.
#pragma once
#include "backend/backend.h"

#include <cstdint>
#include <vector>

struct MODULE;  // libmikmod's module record
struct Platform {
    uint32_t (*getTicks)();
    void (*delay)(uint32_t ms);
    void (*pumpEvents)();
    bool (*pollEvent)(InputEvent* event);
    const uint8_t* (*keyState)();  // indexed by Key
    SDL_Joystick* (*joystickOpen)(int index);  // nullptr when there is no such pad
    void (*joystickClose)(SDL_Joystick* stick);
    void (*joystickUpdate)();
    int (*joystickButton)(SDL_Joystick* stick, int button);  // the handheld's numbering
    bool (*musicInit)();                     // every driver and loader, software mixing; false when no device works
    bool (*musicInitSilent)();               // the library's silent driver alone, after musicInit failed
    MODULE* (*musicLoad)(const char* file);  // at most 64 channels; nullptr on failure
    const char* (*musicError)();             // the library's reason for its last failure
    void (*musicUpdate)();
    bool (*musicActive)();
    void (*musicStart)();
    void (*musicStop)();
    void (*musicSetPosition)(int position);
    void (*musicFree)();
    void (*musicExit)();
    void (*showStatus)(const StatusShown& status);  // the pause sign, best score, day and race, beside the picture
    int32_t (*loadBest)();
    void (*saveBest)(int32_t best);
    void (*keepRun)(const char* which, const std::vector<uint8_t>& replay, int32_t score);  // "last", "best", "daily"
    std::vector<uint8_t> (*keptRun)(const char* which, size_t largest);  // empty when none
};

extern Platform platform;            // what the game calls
extern const Platform realPlatform;  // the backend and libmikmod themselves
