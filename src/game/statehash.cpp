#include "game/statehash.h"

#include <cstddef>
#include <type_traits>

namespace {

// FNV-1a over 64 bits, folded to 32 at the end.
struct Hash {
    uint64_t h = 1469598103934665603ull;

    template <class T>
        requires std::is_integral_v<T>
    void add(T v) {
        for (size_t i = 0; i < sizeof v; i++) h = (h ^ uint8_t(uint64_t(v) >> (8 * i))) * 1099511628211ull;
    }
    void add(bool v) { add(uint8_t(v)); }
    void add(const std::vector<Present>& presents) {
        add(uint32_t(presents.size()));
        for (const Present& p : presents) {
            for (int32_t v : {p.vx, p.x, p.y}) add(v);
            for (int16_t v : {p.pitch, p.yaw, p.yawSpin, p.pitchSpin}) add(v);
            add(p.done);
        }
    }
    // The generator's words and taps; how many numbers it has drawn is where a
    // run began, not how it goes on.
    void add(const Random& r) {
        for (int32_t v : r.table) add(v);
        add(int32_t(r.front));
        add(int32_t(r.rear));
    }
    // The pixels follow from the heights.
    void add(const Terrain& t) {
        add(t.phase);
        for (uint16_t v : t.heights) add(v);
    }
    uint32_t folded() const { return uint32_t(h ^ (h >> 32)); }
};

}  // namespace

uint32_t stateHash(const World& world) {
    Hash h;
    visitWorld(world, [&](const auto& field, AtStart how) {
        if (how != AtStart::drawn) h.add(field);
    });
    return h.folded();
}
