#include "game/verify.h"

#include "game/recorder.h"
#include "game/replayfile.h"
#include "game/replayplay.h"

#include <cstdio>

int verifyReplayFiles(const std::vector<std::string>& files) {
    recorder.enabled = false;  // a replay played again is not a new run
    int failed = 0;
    for (const std::string& file : files) {
        Replay r;
        std::string trouble = readReplayFile(file, r);
        if (trouble.empty()) trouble = replayFitsThisGame(r);
        if (trouble.empty()) trouble = verifyReplay(r);
        if (!trouble.empty()) {
            std::printf("%s: %s\n", file.c_str(), trouble.c_str());
            failed++;
            continue;
        }
        std::printf("%s: score %06d, %d misses, %u ticks, %s, OK\n", file.c_str(), int(r.score), int(r.misses),
                    unsigned(r.ticks()), r.ending == Replay::gameOver ? "GAME OVER" : "quit");
    }
    std::fflush(stdout);
    return failed;
}
