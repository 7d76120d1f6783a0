#include "replay/keep.h"

#include "buildidentity.h"
#include "game/platform.h"

Replay replayOf(const Run& run, int64_t date, uint32_t day) {
    Replay r;
    static_cast<Run&>(r) = run;
    r.gameVersion = buildGameVersion;
    r.dataHash = buildDataHash;
    r.tickMs = uint16_t(tickMs);
    r.date = date;
    r.day = day;
    return r;
}

// A day's run is kept as the day's best when no run of that day is kept with a
// higher score (a run the reader refuses counts as none).
static bool bestOfItsDay(const EndedRun& ended) {
    const std::vector<uint8_t> kept = platform.keptRun("daily", Replay::largestFile);
    Replay before;
    if (kept.empty() || !readReplay(kept.data(), kept.size(), before).empty()) return true;
    return before.day != ended.day || ended.run.score >= before.score;
}

void keepEndedRun(Session& session) {
    std::optional<EndedRun>& ended = session.recording.ended;
    if (!ended) return;
    const std::vector<uint8_t> bytes = writeReplay(replayOf(ended->run, ended->startedAt, ended->day));
    platform.keepRun("last", bytes, ended->run.score);
    if (ended->best) platform.keepRun("best", bytes, ended->run.score);
    if (ended->day != 0 && bestOfItsDay(*ended)) platform.keepRun("daily", bytes, ended->run.score);
    ended.reset();
}
