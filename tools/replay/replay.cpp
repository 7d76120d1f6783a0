// snowtrek-replay: runs the real game headless on a scripted timeline of inputs,
// prints one line per slot with a hash of the frame and the state, and writes
// chosen frames as PNG files.
//
//   snowtrek-replay SCRIPT [OUTDIR]
//   snowtrek-replay --runs DIR SCRIPT      also keep every run the game recorded in DIR
//   snowtrek-replay --verify FILE...       play replay files back headless and check them
//   snowtrek-replay --frames FILE          play one back, drawing: "tick <n> <frame hash>" a tick
//
// The clock is simulated: slot s of the timeline is the 50 ms from s * 50 on, and
// each slot runs two passes of the main loop (one with its tick due, which draws
// the slot's frame, one without). After the first pass, a line:
//   <slot> <frame hash> tick <n> screen <n> paused <0|1> score <n> misses <n>
//   gameOver <0|1> catchCredit <n> spawnCountdown <n> playerX <n> presents <n> [<shot>...]
// The lines are the same on every machine the game is built for: any change to
// what a game draws or simulates shows in the line of the slot where it starts.
// Script lines, by slot:
//   <slot> hold <input>...      held from this slot on
//   <slot> release <input>...
//   <slot> press p              a key-down of P (pause on / off)
//   <slot> focus                the window loses the focus (the game pauses)
//   <slot> stall <ms>           the machine stalls before this slot's pass: the clock
//                               and every later slot move on by <ms>, and the pass
//                               catches up the ticks that fell due
//   <slot> quit                 the window is closed: the game ends after this pass
//   <slot> shot <name>          name the slot's frame; with OUTDIR, write it to OUTDIR/<name>.png
//   <slot> contrast <name>      after the slot's line, how its texts stand out (contrast.h):
//                               contrast <name> <stroke pixels> median <r> worstTenth <r> aa <percent>
//   <slot> end
// Inputs: the pad's left right up down upleft upright downleft downright start b
// volup voldown, and the keyboard's return.
#include "args.h"
#include "contrast.h"
#include "fake_platform.h"
#include "game/controls.h"
#include "game/loop.h"
#include "game/music.h"
#include "game/objects.h"
#include "game/presents.h"
#include "game/frame.h"
#include "game/recorder.h"
#include "game/replayfile.h"
#include "game/replayplay.h"
#include "game/state.h"
#include "game/verify.h"
#include "pngwrite.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct Event {
    uint32_t slot;
    std::string verb;
    std::vector<std::string> args;
};

constexpr int64_t scriptDate = 1797465600;  // 2026-12-17 00:00 UTC, slot 0 of every script

static bool parseScript(const char* path, std::vector<Event>& events) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "%s: cannot open\n", path);
        return false;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        lineNo++;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        Event e;
        if (!(words >> e.slot >> e.verb)) {
            std::fprintf(stderr, "%s:%d: expected '<slot> <verb> ...'\n", path, lineNo);
            return false;
        }
        for (std::string w; words >> w;) e.args.push_back(w);
        for (const std::string& a : e.args)
            if ((e.verb == "hold" || e.verb == "release") && inputByName(a) < 0) {
                std::fprintf(stderr, "%s:%d: unknown input '%s'\n", path, lineNo, a.c_str());
                return false;
            }
        if (e.verb == "stall" && (e.args.size() != 1 || std::strtoul(e.args[0].c_str(), nullptr, 10) == 0)) {
            std::fprintf(stderr, "%s:%d: stall wants a number of milliseconds\n", path, lineNo);
            return false;
        }
        static const char* const verbs[] = {"hold",  "release", "press",    "focus", "stall",
                                            "quit",  "shot",    "contrast", "end"};
        if (std::find(std::begin(verbs), std::end(verbs), e.verb) == std::end(verbs)) {
            std::fprintf(stderr, "%s:%d: unknown verb '%s'\n", path, lineNo, e.verb.c_str());
            return false;
        }
        events.push_back(e);
    }
    return true;
}

static uint64_t frameHash(const uint16_t* pixels, int count) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (int i = 0; i < count; i++) {
        h = (h ^ (pixels[i] & 0xFF)) * 1099511628211ull;
        h = (h ^ (pixels[i] >> 8)) * 1099511628211ull;
    }
    return h;
}

// One slot's line: the frame just composed and the state after the pass.
static void printSlot(uint32_t slot, const std::vector<std::string>& shots) {
    std::printf("%u %016llx tick %u screen %d paused %d score %d misses %d gameOver %d catchCredit %d "
                "spawnCountdown %u playerX %d presents %zu",
                slot, static_cast<unsigned long long>(frameHash(screen->pixels, screen->pixelCount)), tickCount,
                screenState, int(paused), score, misses, int(gameOver), catchCredit, unsigned(spawnCountdown),
                playerX, PresentList.size());
    for (const std::string& name : shots) std::printf(" %s", name.c_str());
    std::printf("\n");
}

// Every run the game kept as its last, named by its order, with the date made
// that of the script's start so that a run recorded again is the same file.
static bool keepRuns(const std::string& dir) {
    int n = 0;
    for (const auto& [which, bytes] : FakePlatform::runsKept) {
        if (which != "last") continue;
        Replay r;
        if (const std::string trouble = readReplay(bytes.data(), bytes.size(), r); !trouble.empty()) {
            std::fprintf(stderr, "run %d: %s\n", n + 1, trouble.c_str());
            return false;
        }
        r.date = scriptDate + r.start.tick / 20;
        const std::vector<uint8_t> file = writeReplay(r);
        char name[32];
        std::snprintf(name, sizeof name, "/run%d.snowtrek-replay", ++n);
        std::FILE* f = std::fopen((dir + name).c_str(), "wb");
        const bool written = f && std::fwrite(file.data(), 1, file.size(), f) == file.size();
        if (!f || std::fclose(f) != 0 || !written) {
            std::fprintf(stderr, "%s%s: cannot write\n", dir.c_str(), name);
            return false;
        }
    }
    return true;
}

// The frames a replay shows, one per tick, for comparing with a recorded game's.
static int printFrames(const char* file) {
    Replay r;
    std::string trouble = readReplayFile(file, r);
    if (trouble.empty()) trouble = replayFitsThisGame(r);
    ReplayPlayback playback;
    recorder.enabled = false;
    if (trouble.empty() && playback.begin(r))
        while (!playback.done() && playback.step()) {
            composeFrame();
            std::printf("tick %u %016llx\n", tickCount,
                        static_cast<unsigned long long>(frameHash(screen->pixels, screen->pixelCount)));
        }
    if (trouble.empty() && playback.trouble.empty()) playback.finish();
    if (trouble.empty()) trouble = playback.trouble;
    if (trouble.empty()) return 0;
    std::fprintf(stderr, "%s: %s\n", file, trouble.c_str());
    return 1;
}

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--verify") == 0) {
        startHeadlessGame();
        return verifyReplayFiles(std::vector<std::string>(argv + 2, argv + argc)) == 0 ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--frames") == 0) {
        startHeadlessGame();
        return printFrames(argv[2]);
    }
    std::string runsDir;
    if (argc >= 3 && std::strcmp(argv[1], "--runs") == 0) {
        runsDir = argv[2];
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    if (int status = checkArguments(argc, argv, 1, 2, "[--runs DIR] SCRIPT [OUTDIR] | --verify FILE..."); status >= 0)
        return status;
    std::vector<Event> events;
    if (!parseScript(argv[1], events)) return 2;
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.slot < b.slot; });
    const char* outDir = argc == 3 ? argv[2] : nullptr;

    startHeadlessGame();
    platform.musicSetPosition(titleSongPosition);
    joystick = fakeJoystick();  // the pad's buttons come from the script
    uint32_t stalled = 0;       // ms the machine has lost so far

    uint32_t endSlot = 0;
    for (const Event& e : events) endSlot = std::max(endSlot, e.slot + (e.verb == "end" ? 0 : 1));
    size_t next = 0;
    for (uint32_t slot = 0; slot < endSlot && !quitRequested; slot++) {
        std::vector<std::string> shots, contrasts;
        for (; next < events.size() && events[next].slot <= slot; next++) {
            const Event& e = events[next];
            if (e.verb == "hold" || e.verb == "release")
                for (const std::string& a : e.args) setInput(inputByName(a), e.verb == "hold");
            else if (e.verb == "press")
                FakePlatform::key(keyP, InputEvent::keyDown);
            else if (e.verb == "focus")
                FakePlatform::events.push_back({InputEvent::focusLost, 0});
            else if (e.verb == "quit")
                FakePlatform::quitEvent();
            else if (e.verb == "stall")
                stalled += uint32_t(std::strtoul(e.args[0].c_str(), nullptr, 10));
            else if (e.verb == "shot")
                shots.insert(shots.end(), e.args.begin(), e.args.end());
            else if (e.verb == "contrast")
                contrasts.insert(contrasts.end(), e.args.begin(), e.args.end());
        }
        FakePlatform::now = slot * 50 + 1 + stalled;
        runPass();
        printSlot(slot, shots);
        for (const std::string& name : contrasts) {
            if (gameOver) continue;
            const TextContrast c = measureTextContrast();
            std::printf("contrast %s %d median %.1f worstTenth %.1f aa %.1f\n", name.c_str(), c.strokePixels, c.median,
                        c.worstTenth, 100 * c.shareAA);
        }
        if (outDir)
            for (const std::string& name : shots) {
                const std::string file = std::string(outDir) + "/" + name + ".png";
                if (!writePng565(file, screen->width, screen->height, screen->pixels)) {
                    std::fprintf(stderr, "%s: cannot write\n", file.c_str());
                    return 1;
                }
            }
        FakePlatform::now = slot * 50 + 25 + stalled;
        runPass();
    }
    shutDown();
    return runsDir.empty() || keepRuns(runsDir) ? 0 : 1;
}
