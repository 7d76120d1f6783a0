// snowtrek-replay: runs the real game headless on a scripted timeline of inputs
// (script.h), prints one line per slot with a hash of the frame and the state,
// and writes chosen frames as PNG files.
//
//   snowtrek-replay SCRIPT [OUTDIR]
//   snowtrek-replay --runs DIR SCRIPT      also keep every run the game recorded in DIR
//   snowtrek-replay --verify FILE...       play replay files back headless and check them
//   snowtrek-replay --frames FILE          play one back, drawing: "tick <n> <frame hash> <state hash>" a tick
//   snowtrek-replay --frames FILE GHOST... play it in a race against the ghosts:
//       "tick <n> <frame hash> <state hash> <own ghost's frame hash> <ghosts' state hashes>"
//       where the own ghost's frame is the plain frame with the player's own skier
//       drawn faint over it, as a ghost with the same inputs would be
//
// The lines are the same on every machine the game is built for: any change to
// what a game draws or simulates shows in the line of the slot where it starts.
// With OUTDIR, each frame a `shot` names goes to OUTDIR/<name>.png; a `contrast`
// prints, after the slot's line, how its texts stand out (contrast.h):
//   contrast <name> <stroke pixels> median <r> worstTenth <r> aa <percent>
#include "args.h"
#include "contrast.h"
#include "fake_platform.h"
#include "game/controls.h"
#include "game/frame.h"
#include "game/loop.h"
#include "game/statehash.h"
#include "replay/keep.h"
#include "replay/playback.h"
#include "replay/verify.h"
#include "pngwrite.h"
#include "script.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

constexpr int64_t scriptDate = 1797465600;  // 2026-12-17 00:00 UTC, slot 0 of every script

// Every run the game kept as its last, in the order they ended, dated as if the
// script started at scriptDate, so that a run recorded again is the same file.
static bool keepRuns(const std::string& dir) {
    int n = 0;
    for (const auto& [which, bytes] : FakePlatform::runsKept()) {
        if (which != "last") continue;
        Replay r;
        if (const std::string trouble = readReplay(bytes.data(), bytes.size(), r); !trouble.empty()) {
            std::fprintf(stderr, "run %d: %s\n", n + 1, trouble.c_str());
            return false;
        }
        r.date = scriptDate + r.start.tick / 20;
        const std::vector<uint8_t> file = writeReplay(r);
        const std::string name = dir + "/run" + std::to_string(++n) + ".snowtrek-replay";
        std::FILE* f = std::fopen(name.c_str(), "wb");
        const bool written = f && std::fwrite(file.data(), 1, file.size(), f) == file.size();
        if (!f || std::fclose(f) != 0 || !written) {
            std::fprintf(stderr, "%s: cannot write\n", name.c_str());
            return false;
        }
    }
    return true;
}

static unsigned long long hashOf(const Screen& s) { return frameHash(s.pixels, s.pixelCount); }

// The frames a replay shows, one per tick, for comparing with a recorded game's;
// in a race, also the state hashes and the frame a ghost with the same inputs
// would make.
static int printFrames(const char* file, const std::vector<std::string>& ghostFiles) {
    Replay r;
    std::string trouble = readReplayFile(file, r);
    const auto game = std::make_unique<Session>();
    for (const std::string& ghost : ghostFiles) {
        Replay g;
        std::string ghostTrouble = readReplayFile(ghost, g);
        if (ghostTrouble.empty()) ghostTrouble = game->race.add(ghost, g);
        if (!ghostTrouble.empty() && trouble.empty()) trouble = ghost + ": " + ghostTrouble;
    }
    // A frame kept off the display, with the display's size.
    std::vector<uint16_t> ownPixels(size_t(screen->pixelCount));
    Screen own = *screen;
    own.surface = nullptr;
    own.pixels = ownPixels.data();
    ReplayPlayback playback;
    if (trouble.empty() && playback.begin(*game, r)) {
        game->race.begin();
        while (!playback.done() && playback.step(*game)) {
            game->race.tick();
            composeFrame(*game, *screen);
            if (!game->race.on()) {
                std::printf("tick %u %016llx %08x\n", game->tickCount, hashOf(*screen), unsigned(stateHash(*game)));
                continue;
            }
            std::copy_n(screen->pixels, screen->pixelCount, own.pixels);
            drawGhost(*game, own);
            drawGhosts(game->race, *screen);
            std::printf("tick %u %016llx %08x %016llx", game->tickCount, hashOf(*screen), unsigned(stateHash(*game)),
                        hashOf(own));
            for (const Ghost& g : game->race.ghosts)
                if (g.running) std::printf(" %08x", unsigned(stateHash(g.world)));
                else std::printf(" gone");
            std::printf("\n");
        }
    }
    if (trouble.empty() && playback.trouble.empty()) playback.finish(*game);
    if (trouble.empty()) trouble = playback.trouble;
    if (trouble.empty()) return 0;
    std::fprintf(stderr, "%s: %s\n", file, trouble.c_str());
    return 1;
}

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--verify") == 0) {
        buildTables();
        return verifyReplayFiles(std::vector<std::string>(argv + 2, argv + argc)) == 0 ? 0 : 1;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--frames") == 0) {
        startHeadlessGame();
        return printFrames(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    }
    std::string runsDir;
    if (argc >= 3 && std::strcmp(argv[1], "--runs") == 0) {
        runsDir = argv[2];
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    if (int status = checkArguments(argc, argv, 1, 2, "[--runs DIR] SCRIPT [OUTDIR] | --verify FILE... | --frames FILE");
        status >= 0)
        return status;
    std::vector<ScriptEvent> events;
    if (!parseScript(argv[1], events)) return 2;
    const char* outDir = argc == 3 ? argv[2] : nullptr;

    startHeadlessGame();
    joystick = fakeJoystick();
    static Session game;
    bool written = true;
    playScript(events, game, *screen, [&](const Slot& s) {
        std::printf("%s", s.line.c_str());
        for (const std::string& name : s.shots) std::printf(" %s", name.c_str());
        std::printf("\n");
        for (const std::string& name : s.contrasts) {
            const TextContrast c = measureTextContrast(game);
            std::printf("contrast %s %d median %.1f worstTenth %.1f aa %.1f\n", name.c_str(), c.strokePixels, c.median,
                        c.worstTenth, 100 * c.shareAA);
        }
        if (!outDir) return;
        for (const std::string& name : s.shots) {
            const std::string file = std::string(outDir) + "/" + name + ".png";
            if (written && !writePng565(file, screen->width, screen->height, screen->pixels)) {
                std::fprintf(stderr, "%s: cannot write\n", file.c_str());
                written = false;
            }
        }
    });
    // As the game ends: a run not yet over is kept as quit.
    endSession(game);
    keepEndedRun(game);
    shutDown();
    return written && (runsDir.empty() || keepRuns(runsDir)) ? 0 : 1;
}
