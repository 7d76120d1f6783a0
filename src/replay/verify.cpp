/*
 * Checks replay files without a window and describes where each run comes from. verifyReplayFiles
 * resolves each name through replayFileNamed, reads the file, and plays it through verifyReplay
 * only if the read succeeded. The first non-empty trouble string ends that file's check and counts
 * it as failed. replayOrigin builds the text shown before each file's OK result.
 */
#include "replay/verify.h"

#include "game/daily.h"
#include "replay/file.h"
#include "replay/playback.h"

#include "backend/backend.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

int verifyReplayFiles(const std::vector<std::string>& files) {
    int failed = 0;
    for (const std::string& name : files) {
        const std::string file = replayFileNamed(name);
        Replay r;
        std::string trouble = readReplayFile(file, r);
        // Verifying runs only when the read left no trouble, so each file gets exactly one
        // message.
        if (trouble.empty()) trouble = verifyReplay(r);
        if (!trouble.empty()) {
            std::printf("%s: %s\n", file.c_str(), trouble.c_str());
            failed++;
            continue;
        }
        std::printf("%s: %s: score %06d, %d misses, %u ticks, %s, OK\n", file.c_str(), replayOrigin(r).c_str(),
                    int(r.score), int(r.misses), unsigned(r.ticks()), r.ending == Replay::gameOver ? "GAME OVER" : "quit");
    }
    std::fflush(stdout);
    return failed;
}

std::string replayOrigin(const Replay& r) {
    char hash[17];
    // Each byte writes two hex digits and a NUL at hash + 2i. The next byte overwrites that NUL,
    // so the last byte leaves the string terminated.
    for (size_t i = 0; i < r.dataHash.size(); i++) std::snprintf(hash + 2 * i, 3, "%02x", r.dataHash[i]);
    const std::time_t date = std::time_t(r.date);
    char when[32] = "an unknown date";
    // gmtime returns null for a date it cannot represent, and then the default text stays.
    if (const std::tm* utc = std::gmtime(&date)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M UTC", utc);
    return "rules " + std::to_string(r.rules) + ", SNOWTREK " + r.gameVersion + ", data " + hash + ", " + when +
           (r.day ? ", today's run of " + dayName(r.day) : "");
}

std::string replayFileNamed(const std::string& name) {
    std::error_code error;
    // A reserved name gives way to an existing file of that name. The error_code form of exists
    // does not throw, and a failed check counts as absent.
    if ((name != "best" && name != "last" && name != "daily") || std::filesystem::exists(name, error)) return name;
    const std::string kept = backendKeptRunFile(name.c_str());
    // With no kept run, the bare name is returned, so the later read reports the trouble.
    return kept.empty() ? name : kept;
}
