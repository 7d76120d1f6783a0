// A controllable stand-in for SDL and libmikmod, for the tests, the replay and
// soak tools and the benchmarks: a clock the caller sets, key and pad states it
// holds, an event queue it fills, counters for the music, and a log of the
// start-up, music and shutdown calls in the order the game made them. One for
// the process: sessions on several threads take their clock and input as
// values (framePass, applyInput) and share only what the fake records, which
// it keeps under a lock.
#pragma once
#include "game/loop.h"
#include "game/music.h"
#include "game/objects.h"
#include "game/platform.h"
#include "gfx/tables.h"

#include <mikmod.h>

#include <cstring>
#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// A joystick handle the fake reports buttons for; never dereferenced.
inline SDL_Joystick* fakeJoystick() { return reinterpret_cast<SDL_Joystick*>(uintptr_t(0x1000)); }

struct FakePlatform {
    static inline uint32_t now = 0;
    static inline std::atomic<uint32_t> delays = 0;
    static inline uint8_t keys[keyCount] = {};
    static inline bool buttons[32] = {};
    // The lists live in fake_platform.cpp, each behind its accessor: MinGW's
    // linker took an inline list's initialiser once per object file.
    static std::deque<InputEvent>& events();
    static std::vector<int>& positions();  // every song position set
    static std::vector<std::string>& calls();
    static std::vector<std::string>& statuses();  // every status shown: "paused <0|1> best <n>"
    static std::vector<std::pair<std::string, std::vector<uint8_t>>>& runsKept();  // which, replay
    static std::mutex& logLock();  // held while any thread adds to a list
    static inline std::atomic<bool> musicPlaying = true;
    static inline std::atomic<int> musicStarts = 0, musicStops = 0, musicUpdates = 0;
    static inline MODULE module{};           // what a successful load hands out
    static inline int loopWhenStarted = -1;  // the module's loop flag at the last start
    static inline bool padPresent = true, initFails = false, silentFails = false, loadFails = false;
    static inline std::atomic<int32_t> bestKept = 0;  // what loadBest hands out and saveBest keeps

    template <class List, class Item>
    static void log(List& list, Item&& item) {
        std::lock_guard<std::mutex> hold(logLock());
        list.push_back(std::forward<Item>(item));
    }

    static void install() {
        reset();
        setCalls();
    }
    // The clock, keys, queue and logs as they are after install().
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
            log(calls(), "joystickOpen " + std::to_string(index));
            return padPresent ? fakeJoystick() : nullptr;
        };
        platform.joystickClose = [](SDL_Joystick*) { log(calls(), "joystickClose"); };
        platform.joystickUpdate = [] {};
        platform.joystickButton = [](SDL_Joystick*, int n) { return n >= 0 && n < 32 && buttons[n] ? 1 : 0; };
        platform.musicInit = [] {
            log(calls(), "musicInit");
            return !initFails;
        };
        platform.musicInitSilent = [] {
            log(calls(), "musicInitSilent");
            return !silentFails;
        };
        platform.musicLoad = [](const char* file) {
            log(calls(), std::string("musicLoad ") + file);
            return loadFails ? nullptr : &module;
        };
        platform.musicError = [] { return "no sound here"; };
        platform.musicUpdate = [] { musicUpdates++; };
        platform.musicActive = [] { return musicPlaying.load(); };
        platform.musicStart = [] {
            log(calls(), "musicStart");
            if (musicModule) loopWhenStarted = musicModule->loop;
            musicStarts++;
            musicPlaying = true;
        };
        platform.musicStop = [] {
            log(calls(), "musicStop");
            musicStops++;
            musicPlaying = false;
        };
        platform.musicSetPosition = [](int p) {
            log(calls(), "musicSetPosition " + std::to_string(p));
            log(positions(), p);
        };
        platform.musicFree = [] { log(calls(), "musicFree"); };
        platform.musicExit = [] { log(calls(), "musicExit"); };
        platform.showStatus = [](const StatusShown& s) {
            std::string line = "paused " + std::to_string(int(s.paused)) + " best " + std::to_string(s.best);
            if (!s.day.empty()) line += " day " + s.day;
            if (!s.ghosts.empty()) line += " score " + std::to_string(s.score);
            for (const GhostShown& g : s.ghosts)
                line += " " + g.name + " " + std::to_string(g.score) + (g.running ? "" : " ended");
            log(statuses(), line);
        };
        platform.loadBest = [] { return bestKept.load(); };
        platform.keepRun = [](const char* which, const std::vector<uint8_t>& replay, int32_t) {
            log(runsKept(), std::make_pair(std::string(which), replay));
        };
        // The last run kept under that name.
        platform.keptRun = [](const char* which, size_t largest) {
            std::lock_guard<std::mutex> lock(logLock());
            for (auto it = runsKept().rbegin(); it != runsKept().rend(); ++it)
                if (it->first == which && it->second.size() <= largest) return it->second;
            return std::vector<uint8_t>{};
        };
        platform.saveBest = [](int32_t best) {
            log(calls(), "saveBest " + std::to_string(best));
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
