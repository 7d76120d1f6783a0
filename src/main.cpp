// SNOWTREK: catch the presents falling from Santa's sleigh.
#include "game/daily.h"
#include "game/loop.h"
#include "gfx/tables.h"
#include "replay/keep.h"
#include "replay/verify.h"
#include "replay/watch.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// Made when first asked for, after every other file's statics.
Session& theSession() {
    static Session session;
    return session;
}

int refuse(const std::string& line) {
    std::fprintf(stderr, "snowtrek: %s\n", line.c_str());
    return 2;
}

// --daily [DATE]: every run starts at the day's start; today's (UTC) unless a
// date is given.
int setUpDay(int argc, char** argv) {
    if (argc > 3) return refuse("--daily takes at most a date");
    const std::optional<uint32_t> day = argc == 3 ? dayNamed(argv[2]) : dayOf(int64_t(std::time(nullptr)));
    if (!day) return refuse("--daily wants a date like 2026-12-17, not " + std::string(argv[2]));
    theSession().playDay(*day);
    return 0;
}

// A file's name without its folders and its last extension: "golden.1" for
// "runs/golden.1.snowtrek-replay".
std::string ghostName(const std::string& file) {
    const size_t slash = file.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// --race FILE...: up to four ghosts, each named by its file (best, last and daily by
// those names).
int setUpRace(int argc, char** argv) {
    if (argc < 3) return refuse("--race wants replay files, best, last or daily");
    Race race;
    for (int i = 2; i < argc; i++) {
        const std::string file = replayFileNamed(argv[i]);
        Replay run;
        std::string trouble = readReplayFile(file, run);
        const std::string name = file == argv[i] ? ghostName(file) : argv[i];
        if (trouble.empty()) trouble = race.add(name, run);
        if (!trouble.empty()) {
            std::fprintf(stderr, "snowtrek: %s: %s\n", file.c_str(), trouble.c_str());
            return 1;
        }
    }
    theSession().playRace(std::move(race));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Replays, as the snowtrek command passes them on: checked headless, or watched.
    if (argc >= 2 && std::strcmp(argv[1], "--verify") == 0) {
        buildTables();
        return verifyReplayFiles({argv + 2, argv + argc}) == 0 ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--watch") == 0) return watchReplay(argv[2]);
    if (argc >= 2 && std::strcmp(argv[1], "--daily") == 0)
        if (const int status = setUpDay(argc, argv)) return status;
    if (argc >= 2 && std::strcmp(argv[1], "--race") == 0)
        if (const int status = setUpRace(argc, argv)) return status;

    static Session& session = theSession();
    startUp(session);
    // The backend decides who drives the passes: a plain loop on the desktop
    // and the handheld, the browser's frames in a web page. Each run that ends
    // is kept after its pass.
    runMainLoop(
        [] {
            runPass(session, *screen);
            keepEndedRun(session);
        },
        [] { return session.quitRequested; },
        [] {
            endSession(session);
            keepEndedRun(session);
            shutDown();
        });
    return 0;
}
