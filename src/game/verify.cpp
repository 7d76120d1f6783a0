/*
 * Each name is resolved, read, matched to this game and played through; the first step that
 * returns a non-empty string stops that file, and the string is printed as its failure.
 */
#include "game/verify.h"

#include "game/replayfile.h"
#include "game/replayplay.h"

#include "backend/backend.h"

#include <cstdio>
#include <filesystem>

int verifyReplayFiles(const std::vector<std::string>& files) {
    int failed = 0;
    for (const std::string& name : files) {
        const std::string file = replayFileNamed(name);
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

std::string replayFileNamed(const std::string& name) {
    std::error_code error;
    // Only "best" and "last" are looked up among the kept runs, and only when no file of that name
    // exists; an empty answer falls back to the name itself.
    if ((name != "best" && name != "last") || std::filesystem::exists(name, error)) return name;
    const std::string kept = backendKeptRunFile(name.c_str());
    return kept.empty() ? name : kept;
}
