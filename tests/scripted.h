// What the tests that play scripts through the real game's passes share: the
// golden record, the shared pictures loaded once, and frames of their own.
#pragma once
#include "fake_platform.h"
#include "script.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

inline const std::string sourceDir = SNOWTREK_SOURCE_DIR;

inline std::vector<std::string> goldenLines() {
    std::ifstream in(sourceDir + "/tests/golden/replay.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline std::vector<ScriptEvent> goldenScript() {
    std::vector<ScriptEvent> events;
    parseScript((sourceDir + "/tests/golden/replay.script").c_str(), events);
    return events;
}

// The shared pictures and model, loaded once by the main thread; the headless
// start-up prints the checked files, which no test here reads.
inline void loadOnce() {
    static const bool loaded = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        startHeadlessGame();
        joystick = fakeJoystick();
        return true;
    }();
    (void)loaded;
}

// A frame of one's own, off the display, in the display's format.
struct OwnScreen {
    std::vector<uint16_t> pixels = std::vector<uint16_t>(320 * 240);
    Screen screen;
    OwnScreen() {
        screen.format = ::screen->format;
        screen.width = 320;
        screen.height = 240;
        screen.pixelCount = 320 * 240;
        screen.pixels = pixels.data();
    }
};

inline std::vector<std::string> playLines(const std::vector<ScriptEvent>& events, Session& game, Screen& target) {
    std::vector<std::string> lines;
    playScript(events, game, target, [&](const Slot& s) {
        std::string line = s.line;
        for (const std::string& name : s.shots) line += " " + name;
        lines.push_back(line);
    });
    return lines;
}
