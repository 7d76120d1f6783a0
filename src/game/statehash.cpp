#include "game/statehash.h"

#include <cstddef>

namespace {

// FNV-1a over 64 bits, folded to 32 at the end.
struct Hash {
    uint64_t h = 1469598103934665603ull;
    template <class T>
    void add(T v) {
        for (size_t i = 0; i < sizeof v; i++) h = (h ^ uint8_t(uint64_t(v) >> (8 * i))) * 1099511628211ull;
    }
    uint32_t folded() const { return uint32_t(h ^ (h >> 32)); }
};

}  // namespace

// The pause, the clock's next tick, the best score and what is shown beside the
// picture are left out: no tick reads them, and the presents of a lost game are
// only drawn.
uint32_t stateHash(const Game& g) {
    Hash h;
    for (int32_t v : {g.screenState, g.score, g.misses, g.catchCredit}) h.add(v);
    h.add(uint8_t(g.gameOver));
    for (uint16_t v : {g.buttonDelay, g.spawnCountdown, g.spawnInterval, g.horizonScroll1, g.horizonScroll2,
                       g.horizonScroll3, g.messageTimer, g.messageIndex, g.gotItTimer, g.missedTimer})
        h.add(v);
    for (int16_t v : {g.playerX, g.playerY, g.parallaxY, g.handSpeed, g.gotItX, g.gotItY, g.missedX, g.missedY})
        h.add(v);
    h.add(g.tickCount);
    h.add(g.handAngle);
    const FigureFrames& f = g.frames;
    for (uint16_t v : {f.santa, f.nose, f.player, f.skis, f.puff, f.zzz}) h.add(v);

    h.add(uint32_t(g.presents.size()));
    for (const Present& p : g.presents) {
        for (int32_t v : {p.vx, p.x, p.y}) h.add(v);
        for (int16_t v : {p.pitch, p.yaw, p.yawSpin, p.pitchSpin}) h.add(v);
        h.add(uint8_t(p.done));
    }
    for (int32_t v : g.random.table) h.add(v);
    h.add(int32_t(g.random.front));
    h.add(int32_t(g.random.rear));
    h.add(g.terrain.phase);
    for (uint16_t v : g.terrain.heights) h.add(v);
    return h.folded();
}
