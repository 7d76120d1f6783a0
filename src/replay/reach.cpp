// What a real game can have been when a run started, and how it can have ended:
// a replay that says otherwise was not written by the game, and is refused before
// anything is built from it. The bounds come from the tick and the controls.
#include "replay/file.h"

namespace {

// A game's first present comes firstRelease ticks in, later ones shortestInterval or more apart.
constexpr uint32_t releaseGap = firstRelease;
static_assert(firstRelease <= shortestInterval);

// The surface lies on rows 74..107 of the strip, and he stands 70 below it.
constexpr int16_t highestPlayerY = 144, lowestPlayerY = 177;
// A present lands 131..249 rows down, is told 35 rows higher, and drifts at most
// 222 columns left or 62 right of column 180 in the 220 ticks of its fall.
constexpr int16_t missedLeftmost = -50, missedRightmost = 250, missedTop = 96, missedBottom = 214;

bool within(int v, int lo, int hi) { return lo <= v && v <= hi; }

std::string startTrouble(const RunStart& s) {
    const Carried& c = s.carried;
    if (s.tick < earliestStart) return "a run that starts before a game can (tick " + std::to_string(s.tick) + ")";
    const uint64_t messages = s.tick / messageEvery;
    const uint64_t presents = (s.draws - messages) / drawsPerPresent;
    if (s.draws < messages || (s.draws - messages) % drawsPerPresent != 0 || presents > s.tick / releaseGap)
        return "random draws (" + std::to_string(s.draws) + ") no game makes in " + std::to_string(s.tick) + " ticks";
    if (!within(s.standX, leftmostStand, rightmostStand) || !within(c.playerX, leftmostPlayer, rightmostPlayer))
        return "a skier off the slope";
    const int pulled = c.playerX - s.standX;
    if (pulled != 0 && pulled != -steepPull && pulled != glidePull && pulled != -steepPushCost)
        return "a skier off the slope";
    // handAngle is the sum of every tick's handSpeed so far, modulo 2^32.
    const int64_t reach = int64_t(handFastest) * s.tick;
    if (2 * reach < (int64_t(1) << 32) && !within(int32_t(c.handAngle), int32_t(-reach), int32_t(reach)))
        return "a hand turned further than the run's ticks can turn it";
    if (c.handSpeed != handGlide && c.handSpeed != handStill && c.handSpeed != handLeft && c.handSpeed != handRight)
        return "a hand speed no tick sets";
    if (c.buttonDelay > advanceDelay || c.messageIndex >= messageCount || c.gotItTimer > signTicks ||
        c.missedTimer > signTicks)
        return "a timer or message no game reaches";
    const bool gotItNever = c.gotItX == 0 && c.gotItY == 0;
    if (!gotItNever &&
        !(within(c.gotItX, leftmostPlayer, rightmostPlayer) && within(c.gotItY, highestPlayerY, lowestPlayerY)))
        return "a catch where no skier can be";
    const bool missedNever = c.missedX == 0 && c.missedY == 0;
    if (!missedNever &&
        !(within(c.missedX, missedLeftmost, missedRightmost) && within(c.missedY, missedTop, missedBottom)))
        return "a present missed where none lands";
    return "";
}

}  // namespace

std::string replayReachable(const Replay& r) {
    if (std::string trouble = startTrouble(r.start); !trouble.empty()) return trouble;
    // Each present is caught once at most, and they come at least 10 ticks apart.
    if (r.score < 0 || r.score % catchPoints != 0 || uint32_t(r.score / catchPoints) > r.ticks() / releaseGap)
        return "a score (" + std::to_string(r.score) + ") no run of " + std::to_string(r.ticks()) + " ticks makes";
    if (!within(r.misses, 0, mostMisses)) return "a count of misses (" + std::to_string(r.misses) + ") no game has";
    if (r.ending == Replay::gameOver && (r.misses != mostMisses || r.ticks() == 0)) return "GAME OVER before the sixth miss";
    return "";
}
