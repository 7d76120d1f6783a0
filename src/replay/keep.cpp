#include "replay/keep.h"

#include "buildidentity.h"
#include "game/platform.h"


Replay replayOf(const Run& run, int64_t date) {
    Replay r;
    static_cast<Run&>(r) = run;
    r.gameVersion = buildGameVersion;
    r.dataHash = buildDataHash;
    r.tickMs = uint16_t(tickMs);
    r.date = date;
    return r;
}

void keepEndedRun(Session& session) {
    std::optional<EndedRun>& ended = session.recording.ended;
    if (!ended) return;
    const std::vector<uint8_t> bytes = writeReplay(replayOf(ended->run, ended->startedAt));
    platform.keepRun("last", bytes, ended->run.score);
    if (ended->best) platform.keepRun("best", bytes, ended->run.score);
    ended.reset();
}
