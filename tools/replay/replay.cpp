// snowtrek-replay: runs the real game headless on a scripted timeline of inputs
// (script.h), prints one line per slot with a hash of the frame and the state,
// and writes chosen frames as PNG files.
//
//   snowtrek-replay SCRIPT [OUTDIR]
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
#include "pngwrite.h"
#include "script.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (int status = checkArguments(argc, argv, 1, 2, "SCRIPT [OUTDIR]"); status >= 0) return status;
    std::vector<ScriptEvent> events;
    if (!parseScript(argv[1], events)) return 2;
    const char* outDir = argc == 3 ? argv[2] : nullptr;

    startHeadlessGame();
    joystick = fakeJoystick();
    static Game game;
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
    return written ? 0 : 1;
}
