#include "game/statehash.h"

#include "game/objects.h"
#include "game/presents.h"
#include "game/random.h"
#include "game/state.h"
#include "game/terrain.h"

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

uint32_t stateHash() {
    Hash h;
    for (int32_t v : {screenState, score, misses, catchCredit}) h.add(v);
    h.add(uint8_t(gameOver));
    for (uint16_t v : {buttonDelay, spawnCountdown, spawnInterval, horizonScroll1, horizonScroll2, horizonScroll3,
                       messageTimer, messageIndex, gotItTimer, missedTimer})
        h.add(v);
    for (int16_t v : {playerX, playerY, parallaxY, handSpeed, gotItX, gotItY, missedX, missedY}) h.add(v);
    h.add(tickCount);
    h.add(handAngle);
    for (const Sprite* s : {santaSprite, playerSprite, puffSprite, zzzSprite, noseSprite, skiSprites[0]})
        h.add(s->currentFrame);

    h.add(uint32_t(PresentList.size()));
    for (const Present& p : PresentList) {
        for (int32_t v : {p.vx, p.x, p.y}) h.add(v);
        for (int16_t v : {p.pitch, p.yaw, p.yawSpin, p.pitchSpin}) h.add(v);
        h.add(uint8_t(p.done));
    }
    for (int32_t v : gameRandom.table) h.add(v);
    h.add(int32_t(gameRandom.front));
    h.add(int32_t(gameRandom.rear));
    h.add(terrainPhase);
    for (uint16_t v : terrainHeights) h.add(v);
    return h.folded();
}
