// What a real game can have been when a run started, and how it can have ended:
// a replay that says otherwise was not written by the game, and is refused before
// anything is built from it. The bounds come from the tick and the controls.
#include "game/replayfile.h"

namespace {

// B must wait 5 ticks on the story, arm and wait 10 more to leave it, then arm
// again on the credits and wait 10 more: no run starts earlier.
constexpr uint32_t earliestStart = 25;
constexpr uint32_t messageEvery = 120;  // a message draws one number
constexpr uint32_t drawsPerPresent = 5;
constexpr uint32_t releaseGap = 10;  // a game's first present; later ones come 15 or more apart
constexpr int handSpeedMost = 60;
constexpr uint16_t longestDelay = 10;  // buttonDelay after B arms a title screen
constexpr uint16_t longestTimer = 20;  // "got it" and "missed" stay this many ticks

// A tick clamps the skier to 10..285 and then moves him by -4 or +6 (his stand),
// and the slope moves him by -3, -1 or +1 from there.
constexpr int16_t leftmostStand = 6, rightmostStand = 291;
constexpr int16_t leftmostPlayer = 5, rightmostPlayer = 292;
// The surface lies on rows 74..107 of the strip, and he stands 70 below it.
constexpr int16_t highestPlayerY = 144, lowestPlayerY = 177;
// A present lands 131..249 rows down, is told 35 rows higher, and drifts at most
// 222 columns left or 62 right of column 180 in the 220 ticks of its fall.
constexpr int16_t missedLeftmost = -50, missedRightmost = 250, missedTop = 96, missedBottom = 214;

bool within(int v, int lo, int hi) { return lo <= v && v <= hi; }

std::string startTrouble(const ReplayStart& s) {
    if (s.tick < earliestStart) return "a run that starts before a game can (tick " + std::to_string(s.tick) + ")";
    const uint64_t messages = s.tick / messageEvery;
    const uint64_t presents = (s.draws - messages) / drawsPerPresent;
    if (s.draws < messages || (s.draws - messages) % drawsPerPresent != 0 || presents > s.tick / releaseGap)
        return "random draws (" + std::to_string(s.draws) + ") no game makes in " + std::to_string(s.tick) + " ticks";
    if (!within(s.standX, leftmostStand, rightmostStand) || !within(s.playerX, leftmostPlayer, rightmostPlayer))
        return "a skier off the slope";
    const int pulled = s.playerX - s.standX;
    if (pulled != 0 && pulled != -1 && pulled != 1 && pulled != -3) return "a skier off the slope";
    // handAngle is the sum of every tick's handSpeed so far, modulo 2^32.
    const int64_t reach = int64_t(handSpeedMost) * s.tick;
    if (2 * reach < (int64_t(1) << 32) && !within(int32_t(s.handAngle), int32_t(-reach), int32_t(reach)))
        return "a hand turned further than the run's ticks can turn it";
    if (s.handSpeed != 20 && s.handSpeed != 30 && s.handSpeed != 60 && s.handSpeed != -60)
        return "a hand speed no tick sets";
    if (s.buttonDelay > longestDelay || s.messageIndex > 3 || s.gotItTimer > longestTimer ||
        s.missedTimer > longestTimer)
        return "a timer or message no game reaches";
    const bool gotItNever = s.gotItX == 0 && s.gotItY == 0;
    if (!gotItNever &&
        !(within(s.gotItX, leftmostPlayer, rightmostPlayer) && within(s.gotItY, highestPlayerY, lowestPlayerY)))
        return "a catch where no skier can be";
    const bool missedNever = s.missedX == 0 && s.missedY == 0;
    if (!missedNever &&
        !(within(s.missedX, missedLeftmost, missedRightmost) && within(s.missedY, missedTop, missedBottom)))
        return "a present missed where none lands";
    return "";
}

}  // namespace

std::string replayReachable(const Replay& r) {
    if (std::string trouble = startTrouble(r.start); !trouble.empty()) return trouble;
    // Each present is caught once at most, and they come at least 10 ticks apart.
    if (r.score < 0 || r.score % 100 != 0 || uint32_t(r.score / 100) > r.ticks() / releaseGap)
        return "a score (" + std::to_string(r.score) + ") no run of " + std::to_string(r.ticks()) + " ticks makes";
    if (!within(r.misses, 0, 5)) return "a count of misses (" + std::to_string(r.misses) + ") no game has";
    if (r.ending == Replay::gameOver && (r.misses != 5 || r.ticks() == 0)) return "GAME OVER before the sixth miss";
    return "";
}
