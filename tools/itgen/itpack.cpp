// The IT 2.15 scheme: each block's samples become second differences, written
// at a bit width that changes along the way. A width change is a code of its
// own (an escape value, or values near the edge of the width's range), so
// every width has a few values it cannot hold. Which widths to use is a
// shortest-path choice over the block, so the same samples always pack to the
// same bytes. Our tones are smooth at 512 samples a cycle, so their second
// differences are small: they pack to 4 to 6 bits a sample.
#include "itpack.h"

#include <algorithm>
#include <array>

namespace {

constexpr size_t kBlockSamples = 0x4000;
constexpr int kWidest = 17;   // 16 bits of value plus a flag bit for width changes

// Whether `v` can be written at `width` without being read as a width change.
bool fits(int32_t v, int width)
{
    if (width == kWidest) return true;
    const int32_t half = 1 << (width - 1);
    if (width <= 6) return v > -half && v < half;   // -half is the escape
    return v >= -half + 8 && v < half - 8;          // the 16 values around the wrap are changes
}

// Bits it takes to leave `width` for another.
uint32_t changeCost(int width) { return width <= 6 ? uint32_t(width + 4) : uint32_t(width); }

struct BitWriter {
    std::vector<uint8_t>& out;
    uint32_t pending = 0;
    int count = 0;

    void put(uint32_t value, int bits)   // least significant bit first
    {
        for (int i = 0; i < bits; ++i) {
            pending |= ((value >> i) & 1) << count;
            if (++count == 8) flush();
        }
    }
    void flush()
    {
        if (count) out.push_back(uint8_t(pending));
        pending = 0;
        count = 0;
    }

    void change(int from, int to)
    {
        const uint32_t code = uint32_t(to > from ? to - 1 : to);   // the current width needs no code
        if (from <= 6) {
            put(1u << (from - 1), from);
            put(code - 1, 4);
        } else if (from < kWidest) {
            put((1u << (from - 1)) - 9 + code, from);
        } else {
            put(0x10000u + uint32_t(to) - 1, kWidest);
        }
    }
};

void packBlock(const int16_t* pcm, size_t count, std::vector<uint8_t>& out)
{
    std::vector<int16_t> values(count);
    int16_t last = 0, lastDelta = 0;
    for (size_t n = 0; n < count; ++n) {
        const int16_t delta = int16_t(pcm[n] - last);
        values[n] = int16_t(delta - lastDelta);
        last = pcm[n];
        lastDelta = delta;
    }

    // cost[w]: fewest bits that write everything so far and end at width w.
    constexpr uint32_t kNever = ~0u >> 1;
    std::array<uint32_t, kWidest + 1> cost;
    cost.fill(kNever);
    cost[kWidest] = 0;   // every block starts at the widest
    std::vector<std::array<uint8_t, kWidest + 1>> from(count);
    for (size_t n = 0; n < count; ++n) {
        std::array<uint32_t, kWidest + 1> next;
        next.fill(kNever);
        for (int w = 1; w <= kWidest; ++w) {
            if (!fits(values[n], w)) continue;
            uint32_t best = cost[w];
            uint8_t came = uint8_t(w);
            for (int p = 1; p <= kWidest; ++p)
                if (p != w && cost[p] != kNever && cost[p] + changeCost(p) < best) {
                    best = cost[p] + changeCost(p);
                    came = uint8_t(p);
                }
            if (best == kNever) continue;
            next[w] = best + uint32_t(w);
            from[n][w] = came;
        }
        cost = next;
    }
    std::vector<uint8_t> width(count);
    int w = 1;
    for (int c = 2; c <= kWidest; ++c)
        if (cost[c] < cost[w]) w = c;
    for (size_t n = count; n-- > 0;) {
        width[n] = uint8_t(w);
        w = from[n][w];
    }

    std::vector<uint8_t> bits;
    BitWriter writer{bits};
    int current = kWidest;
    for (size_t n = 0; n < count; ++n) {
        if (width[n] != current) writer.change(current, width[n]);
        current = width[n];
        writer.put(uint16_t(values[n]) & ((1u << current) - 1), current);
    }
    writer.flush();
    out.push_back(uint8_t(bits.size()));
    out.push_back(uint8_t(bits.size() >> 8));
    out.insert(out.end(), bits.begin(), bits.end());
}

} // namespace

std::vector<uint8_t> packIt215(const std::vector<int16_t>& pcm)
{
    std::vector<uint8_t> out;
    for (size_t first = 0; first < pcm.size(); first += kBlockSamples)
        packBlock(pcm.data() + first, std::min(kBlockSamples, pcm.size() - first), out);
    return out;
}
