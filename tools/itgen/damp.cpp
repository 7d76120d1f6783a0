#include "damp.h"

#include <algorithm>
#include <cstdint>

namespace {

// Levels in 1024ths of an envelope step, the share a tick keeps in 65536ths:
// whole numbers only, so every build writes the same nodes.
constexpr int64_t kStep = 1024, kWhole = 65536;
// What may be left on the repeat's tick: a twelfth of the note's start, or
// on a note too short to fall that far gently, two elevenths (-15 dB).
constexpr int64_t kLeft = 64 * kStep / 12, kShortLeft = 64 * kStep * 2 / 11;
// Where the note is long enough, each tick of the fall keeps 95 % of the
// last; a note that would need to lose more than 10 % a tick to reach a
// twelfth is a short one.
constexpr int64_t kGentlest = kWhole * 95 / 100, kSteepest = kWhole * 90 / 100;
// Under a short note's repeat, what is left halves on each tick until it
// is under a twenty-fourth: the repeat's attack covers those steps.
constexpr int64_t kUnderRepeat = kWhole / 2, kGone = kLeft / 2;
// The fall starts no sooner than this many ticks into the note (21 ms in
// play, 25 on the title), which so starts as loud as it is written.
constexpr int kRinging = 2;
// An IT envelope holds at most this many nodes.
constexpr int kNodes = 25;

int64_t levelAt(const std::vector<EnvelopePoint>& e, int tick)
{
    for (size_t i = 1; i < e.size(); ++i)
        if (tick < e[i].tick)
            return e[i - 1].level * kStep +
                   (int64_t(e[i].level) - e[i - 1].level) * kStep * (tick - e[i - 1].tick) / (e[i].tick - e[i - 1].tick);
    return e.back().level * kStep;
}

// `level` after `n` ticks that each keep `keep`.
int64_t kept(int64_t level, int64_t keep, int n)
{
    for (int i = 0; i < n; ++i) level = level * keep / kWhole;
    return level;
}

uint8_t rounded(int64_t level) { return uint8_t((level + kStep / 2) / kStep); }

} // namespace

std::vector<EnvelopePoint> dampedEnvelope(const std::vector<EnvelopePoint>& natural, int ticks)
{
    if (natural.empty() || levelAt(natural, ticks) <= kLeft) return natural;
    const int64_t atRepeat = levelAt(natural, ticks);
    const int earliest = std::min(kRinging, ticks - 1);
    int start = ticks;
    while (start > earliest && kept(atRepeat, kGentlest, ticks - start) > kLeft) --start;
    int64_t keep = kGentlest, left = kLeft;
    if (kept(atRepeat, keep, ticks - start) > kLeft) {
        // Too short for that: the largest share a tick keeps that still gets there.
        if (kept(atRepeat, kSteepest, ticks - start) > kLeft) left = kShortLeft;
        int64_t enough = 0, tooMuch = kWhole;
        while (tooMuch - enough > 1) {
            const int64_t mid = (enough + tooMuch) / 2;
            (kept(atRepeat, mid, ticks - start) <= left ? enough : tooMuch) = mid;
        }
        keep = enough;
    }
    auto damped = [&](int tick) { return levelAt(natural, tick) * kept(kWhole, keep, tick - start) / kWhole; };

    // Under the repeat: a short note's rest falls away, then every note's
    // envelope keeps its own shape, as much lower as the fall left it.
    std::vector<EnvelopePoint> out, after;
    int64_t share = kept(kWhole, keep, ticks - start);
    int under = 0;
    for (int64_t level = left; left == kShortLeft && level > kGone;) {
        level = level * kUnderRepeat / kWhole;
        after.push_back({uint16_t(ticks + ++under), rounded(level)});
        share = share * kUnderRepeat / kWhole;
    }
    for (const EnvelopePoint& p : natural) {
        if (p.tick < start) out.push_back(p);
        else if (p.tick > ticks + under) after.push_back({p.tick, uint8_t((p.level * share + kWhole / 2) / kWhole)});
    }
    out.push_back({uint16_t(start), rounded(damped(start))});
    // Nodes evenly through the fall, as many as the envelope has room for;
    // the one on the repeat's tick rounded down, to what may be left or less.
    const int room = std::max(1, kNodes - int(out.size()) - int(after.size()));
    const int step = (ticks - start + room - 1) / room;
    for (int tick = std::min(start + step, ticks);; tick = std::min(tick + step, ticks)) {
        out.push_back({uint16_t(tick), tick == ticks ? uint8_t(std::min(damped(tick), left) / kStep) : rounded(damped(tick))});
        if (tick == ticks) break;
    }
    out.insert(out.end(), after.begin(), after.end());
    return out;
}
