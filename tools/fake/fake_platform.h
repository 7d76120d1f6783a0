// A controllable stand-in for SDL and libmikmod, for the tests, the replay and
// soak tools and the benchmarks: a clock the caller sets, key and pad states it
// holds, an event queue it fills, counters for the music, and a log of the
// start-up, music and shutdown calls in the order the game made them. The
// platform table is one for the process, but what the fake holds is each
// thread's own, so games on several threads each have their clock and keys.
#pragma once
#include "game/loop.h"
#include "game/music.h"
#include "game/objects.h"
#include "game/platform.h"
#include "gfx/tables.h"

#include <mikmod.h>

#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

// A joystick handle the fake reports buttons for; never dereferenced.
inline SDL_Joystick* fakeJoystick() { return reinterpret_cast<SDL_Joystick*>(uintptr_t(0x1000)); }

struct FakePlatform {
    static inline thread_local uint32_t now = 0;
    static inline thread_local uint32_t delays = 0;
    static inline thread_local uint8_t keys[keyCount] = {};
    static inline thread_local bool buttons[32] = {};
    // The lists are each thread's own too, but live in functions of
    // fake_platform.cpp: MinGW's linker finds an inline thread_local's
    // initialiser in every object file that uses it, and GCC's null-pointer
    // check misreads a thread_local class member reached from another file.
    static std::deque<InputEvent>& events();
    static std::vector<int>& positions();  // every song position set
    static std::vector<std::string>& calls();
    static std::vector<std::string>& statuses();  // every status shown: "paused <0|1> best <n>"
    static std::vector<std::pair<std::string, std::vector<uint8_t>>>& runsKept();  // which, replay
    static inline thread_local bool musicPlaying = true;
    static inline thread_local int musicStarts = 0, musicStops = 0, musicUpdates = 0;
    static inline thread_local MODULE module{};          // what a successful load hands out
    static inline thread_local int loopWhenStarted = -1;  // the module's loop flag at the last start
    static inline thread_local bool padPresent = true, initFails = false, silentFails = false, loadFails = false;
    static inline thread_local int32_t bestKept = 0;               // what loadBest hands out and saveBest keeps

    static void install() {
        reset();
        setCalls();
    }
    // This thread's clock, keys, queue and logs as they are after install().
    static void reset() {
        now = 0;
        delays = 0;
        std::memset(keys, 0, sizeof keys);
        std::memset(buttons, 0, sizeof buttons);
        events().clear();
        musicPlaying = true;
        musicStarts = musicStops = musicUpdates = 0;
        positions().clear();
        calls().clear();
        module = MODULE{};
        loopWhenStarted = -1;
        padPresent = true;
        initFails = silentFails = loadFails = false;
        bestKept = 0;
        statuses().clear();
        runsKept().clear();
    }
    static void setCalls() {
        platform.getTicks = [] { return now; };
        platform.delay = [](uint32_t) { delays++; };  // the test moves the clock itself
        platform.pumpEvents = [] {};
        platform.pollEvent = [](InputEvent* e) {
            if (events().empty()) return false;
            *e = events().front();
            events().pop_front();
            return true;
        };
        platform.keyState = [] { return static_cast<const uint8_t*>(keys); };
        platform.joystickOpen = [](int index) {
            calls().push_back("joystickOpen " + std::to_string(index));
            return padPresent ? fakeJoystick() : nullptr;
        };
        platform.joystickClose = [](SDL_Joystick*) { calls().push_back("joystickClose"); };
        platform.joystickUpdate = [] {};
        platform.joystickButton = [](SDL_Joystick*, int n) { return n >= 0 && n < 32 && buttons[n] ? 1 : 0; };
        platform.musicInit = [] {
            calls().push_back("musicInit");
            return !initFails;
        };
        platform.musicInitSilent = [] {
            calls().push_back("musicInitSilent");
            return !silentFails;
        };
        platform.musicLoad = [](const char* file) {
            calls().push_back(std::string("musicLoad ") + file);
            return loadFails ? nullptr : &module;
        };
        platform.musicError = [] { return "no sound here"; };
        platform.musicUpdate = [] { musicUpdates++; };
        platform.musicActive = [] { return musicPlaying; };
        platform.musicStart = [] {
            calls().push_back("musicStart");
            if (musicModule) loopWhenStarted = musicModule->loop;
            musicStarts++;
            musicPlaying = true;
        };
        platform.musicStop = [] {
            calls().push_back("musicStop");
            musicStops++;
            musicPlaying = false;
        };
        platform.musicSetPosition = [](int p) {
            calls().push_back("musicSetPosition " + std::to_string(p));
            positions().push_back(p);
        };
        platform.musicFree = [] { calls().push_back("musicFree"); };
        platform.musicExit = [] { calls().push_back("musicExit"); };
        platform.showStatus = [](bool paused, int32_t best) {
            statuses().push_back("paused " + std::to_string(int(paused)) + " best " + std::to_string(best));
        };
        platform.loadBest = [] { return bestKept; };
        platform.keepRun = [](const char* which, const std::vector<uint8_t>& replay, int32_t) {
            runsKept().emplace_back(which, replay);
        };
        platform.saveBest = [](int32_t best) {
            calls().push_back("saveBest " + std::to_string(best));
            bestKept = best;
        };
    }
    static void uninstall() { platform = realPlatform; }

    static void key(int key, InputEvent::Type type) { events().push_back({type, uint16_t(key)}); }
    static void quitEvent() { events().push_back({InputEvent::quit, 0}); }
};

// Names for the inputs a script can hold: pad buttons, and the Return key.
constexpr int returnKeyInput = 100;
inline int inputByName(const std::string& name) {
    static const std::pair<const char*, int> names[] = {
        {"up", 0}, {"upleft", 1}, {"left", 2}, {"downleft", 3}, {"down", 4}, {"downright", 5},
        {"right", 6}, {"upright", 7}, {"start", 8}, {"b", 13}, {"volup", 16}, {"voldown", 17},
        {"return", returnKeyInput},
    };
    for (const auto& [n, v] : names)
        if (name == n) return v;
    return -1;
}

inline void setInput(int input, bool held) {
    if (input == returnKeyInput)
        FakePlatform::keys[keyReturn] = held;
    else if (input >= 0 && input < 32)
        FakePlatform::buttons[input] = held;
}

// The game's own start-up without the sound device, for the tools that run it
// headless: the music calls go to the fake, which only records them.
inline void startHeadlessGame() {
    FakePlatform::install();
    buildTables();
    screen = new Screen(320, 240, 16);
    createObjects();
    prepareObjects();
}
