// Additive synthesis of the module's sounds. No floating point and no libm:
// the sine comes from a table built by an integer Taylor series, noise and the
// bells' scatter from our own xorshift, decays from "env -= env / tau" per
// sample. The same source therefore yields the same bytes on any compiler and
// C library.
#include "synth.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

constexpr int kSineBits = 10;
constexpr int kSineSize = 1 << kSineBits;
constexpr int64_t kOne = int64_t(1) << 30;       // Q30 unity for envelopes
constexpr int32_t kPeak = 30000;                 // every sample is normalised to this

// sin(x) for x in [0, pi/2], Q30 in and Q30 out: Horner form of the series to x^9.
int64_t quarterSine(int64_t x)
{
    const int64_t x2 = (x * x) >> 30;
    int64_t t = kOne - x2 / 72;
    t = kOne - ((x2 * t) >> 30) / 42;
    t = kOne - ((x2 * t) >> 30) / 20;
    t = kOne - ((x2 * t) >> 30) / 6;
    return (x * t) >> 30;
}

// One full wave, Q15, with a guard entry so interpolation never wraps.
std::array<int32_t, kSineSize + 1> buildSineTable()
{
    constexpr int64_t kHalfPiQ30 = 1686629713;   // pi/2 * 2^30
    constexpr int kQuarter = kSineSize / 4;
    std::array<int32_t, kSineSize + 1> t{};
    for (int i = 0; i <= kQuarter; ++i) {
        const int64_t s = quarterSine(kHalfPiQ30 * i / kQuarter);
        const int32_t v = int32_t((s * 32767 + (kOne >> 1)) >> 30);
        t[i] = v;
        t[2 * kQuarter - i] = v;
        t[2 * kQuarter + i] = -v;
        t[kSineSize - i] = -v;
    }
    t[0] = t[2 * kQuarter] = t[kSineSize] = 0;
    return t;
}

const std::array<int32_t, kSineSize + 1> sineTable = buildSineTable();

int32_t sine(uint32_t phase)
{
    const uint32_t i = phase >> (32 - kSineBits);
    const int32_t frac = int32_t((phase >> (16 - kSineBits)) & 0xFFFF);
    return sineTable[i] + (((sineTable[i + 1] - sineTable[i]) * frac) >> 16);
}

// A sine partial of num/den cycles per sample over [start, end). The phase is
// computed from the sample index, not accumulated, so a partial with a whole
// number of cycles in a loop lands on exactly the same phase when the loop
// comes round.
struct Partial {
    uint32_t num, den;
    int32_t amplitude;   // Q15
    uint32_t tau;        // decay time constant in samples, 0 = steady
    uint32_t start = 0;
};

void addPartial(std::vector<int32_t>& buf, const Partial& p, size_t end = 0)
{
    if (!end) end = buf.size();
    int64_t env = kOne;
    for (uint32_t n = p.start; n < end; ++n) {
        const uint64_t k = n - p.start;
        const uint32_t phase = uint32_t(((k * p.num % p.den) << 32) / p.den);
        const int32_t s = (sine(phase) * p.amplitude) >> 15;
        buf[n] += int32_t((s * (env >> 15)) >> 15);
        if (p.tau) env -= env / p.tau;
    }
}

// Our own random numbers: rand() belongs to the game.
struct Noise {
    uint32_t state;
    uint32_t raw()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    int32_t next() { return int32_t(raw() >> 16) - 32768; }
    uint32_t between(uint32_t low, uint32_t high) { return low + raw() % (high - low + 1); }
};

// Decaying noise from `start`: either bright (a first difference, then two
// one-pole low-passes that keep it under 8 kHz or so: a rattle, not a hiss)
// or dull (a slower low-pass alone, for the snare's body).
void addNoise(std::vector<int32_t>& buf, Noise& noise, int32_t amplitude, uint32_t tau,
              uint32_t start, bool bright)
{
    int64_t env = kOne;
    int32_t prev = 0, first = 0, low = 0;
    for (uint32_t n = start; n < buf.size(); ++n) {
        const int32_t x = noise.next();
        if (bright) {
            first += ((x - prev) - first) >> 1;
            low += (first - low) >> 1;
            prev = x;
        } else {
            low += (x - low) >> 3;
        }
        const int32_t s = (low * amplitude) >> 15;
        buf[n] += int32_t((s * (env >> 15)) >> 15);
        env -= env / tau;
    }
}

// Linear fade of [from, to) down to silence.
void fadeOut(std::vector<int32_t>& buf, uint32_t from, uint32_t to)
{
    for (uint32_t n = from; n < to; ++n) buf[n] = int32_t(int64_t(buf[n]) * (to - n) / (to - from));
}

// Linear fade-in over `attack` samples and fade-out over the last `release`,
// then scale to kPeak: the patterns' volumes alone decide the balance.
std::vector<int16_t> finish(std::vector<int32_t>& buf, uint32_t attack, uint32_t release)
{
    const uint32_t len = uint32_t(buf.size());
    for (uint32_t n = 0; n < attack && n < len; ++n) buf[n] = int32_t(int64_t(buf[n]) * n / attack);
    if (release) fadeOut(buf, len - release, len);
    int32_t peak = 1;
    for (int32_t s : buf) peak = std::max(peak, std::abs(s));
    std::vector<int16_t> pcm(len);
    for (uint32_t n = 0; n < len; ++n) pcm[n] = int16_t(int64_t(buf[n]) * kPeak / peak);
    return pcm;
}

constexpr uint32_t ms(uint32_t rate, uint32_t millis) { return rate * millis / 1000; }
constexpr int32_t q15(int32_t percent) { return 32767 * percent / 100; }

// A shake of sleigh bells: sixteen small bells, each with its own scatter of
// inharmonic partials between 2 and 11 kHz, struck within 60 ms, over a short
// rattle. With so many partials none stands out as a pitch; three seeds give
// three shakes that the patterns take turns with.
Sample sleighBells(const char* name, uint32_t seed)
{
    constexpr uint32_t kRate = kNoiseRate;
    constexpr int kBells = 16;
    // A small closed bell's modes, per mille of its lowest, and their strength.
    constexpr uint32_t kModes[] = {1000, 1480, 2090, 2710, 3380};
    constexpr int32_t kModeLevel[] = {100, 75, 55, 40, 28};
    constexpr uint32_t kModeDecay[] = {110, 80, 60, 45, 35};   // ms
    std::vector<int32_t> buf(ms(kRate, 300));
    Noise rnd{seed};
    for (int b = 0; b < kBells; ++b) {
        const uint32_t at = ms(kRate, rnd.between(0, 60));
        const uint32_t lowest = rnd.between(2100, 3900);
        const int32_t gain = int32_t(rnd.between(55, 100));
        for (int m = 0; m < 5; ++m) {
            const uint32_t hz = lowest * kModes[m] / 1000 + rnd.between(0, 80);
            const uint32_t decay = kModeDecay[m] * rnd.between(70, 130) / 100;
            if (hz < 11000) addPartial(buf, {hz, kRate, q15(kModeLevel[m] * gain / 400), ms(kRate, decay), at});
        }
        addNoise(buf, rnd, q15(gain / 5), ms(kRate, 12), at, true);
    }
    return {name, finish(buf, 8, ms(kRate, 40)), kRate};
}

// A soft kick: a sine falling from 140 Hz to 55 Hz, so it thumps without
// piling up energy under the bass.
Sample kick()
{
    constexpr uint32_t kRate = kNoiseRate;
    std::vector<int32_t> buf(ms(kRate, 260));
    int64_t amp = kOne, sweep = kOne;
    uint32_t phase = 0;
    for (int32_t& s : buf) {
        s = int32_t((sine(phase) * (amp >> 15)) >> 15);
        const int64_t freqQ16 = (int64_t(55) << 16) + ((int64_t(85) << 16) * sweep >> 30);
        phase += uint32_t((freqQ16 << 16) / kRate);
        amp -= amp / ms(kRate, 80);
        sweep -= sweep / ms(kRate, 30);
    }
    return {"soft kick", finish(buf, 32, ms(kRate, 40)), kRate};
}

// A light snare: dull noise over a short low tone, nothing harsh.
Sample snare()
{
    constexpr uint32_t kRate = kNoiseRate;
    std::vector<int32_t> buf(ms(kRate, 200));
    Noise noise{0xC0FFEEu};
    addNoise(buf, noise, q15(90), ms(kRate, 45), 0, false);
    addPartial(buf, {185, kRate, q15(35), ms(kRate, 35)});
    return {"light snare", finish(buf, 16, ms(kRate, 30)), kRate};
}

// A partial of a tone: its harmonic number, its level, and for one that
// dies within the attack, its decay time constant in cycles.
struct Harmonic {
    uint32_t number;
    int32_t percent;
    uint32_t decayCycles = 0;   // 0: steady
};

// A struck or plucked tone: harmonics that ring through the first
// `attackCycles` and die there (faded to nothing by its end), over steady
// ones that a loop of whole cycles carries on. The instrument's volume
// envelope lets the note ring down, the same length at every pitch, so no
// sample has to hold a whole note at 512 samples a cycle. `fadeout` is
// small, a fade over 32 to 64 ticks: libmikmod steps a fading voice's volume
// once a tick with no ramp, by the same amount each time.
Sample ringing(const char* name, uint32_t attackCycles, std::initializer_list<Harmonic> harmonics,
               uint32_t fadeIn, std::vector<EnvelopePoint> envelope, uint16_t fadeout)
{
    // Eight cycles: xmp skips a sample where a tick ends within a step of
    // the loop's end, and over two cycles that came often enough to be heard.
    constexpr uint32_t kLoopCycles = 8;
    const uint32_t attack = kToneCycle * attackCycles, loop = kToneCycle * kLoopCycles;
    std::vector<int32_t> steady(attack + loop), dying(attack + loop);
    for (const Harmonic& h : harmonics) {
        if (h.decayCycles)
            addPartial(dying, {h.number, kToneCycle, q15(h.percent), h.decayCycles * kToneCycle}, attack);
        else
            addPartial(steady, {h.number, kToneCycle, q15(h.percent), 0});
    }
    fadeOut(dying, attack - attack / 4, attack);
    for (size_t n = 0; n < steady.size(); ++n) steady[n] += dying[n];
    Sample s{name, finish(steady, fadeIn, 0), kToneRate};
    s.loopBegin = attack;
    s.loopEnd = attack + loop;
    s.newNote = NewNote::kFade;
    s.fadeout = fadeout;
    // A note that repeats the pitch still sounding under it would start at
    // another phase and partly cancel it (up to 10 dB in libmikmod): the
    // score damps that voice to a twelfth first (damp.h) and the repeat fades
    // what is left (a cut would click in libmikmod, which does not ramp it),
    // while notes of other pitches ring into each other.
    s.duplicate = Duplicate::kSameNote;
    s.duplicateAction = DuplicateAction::kFade;
    s.volume = std::move(envelope);
    return s;
}

// The bass: a round fundamental with the second and third harmonics held
// under it, so a small speaker still gives the note, and a brighter pluck
// that dies within the first 64 cycles.
Sample bass()
{
    return ringing("bass", 64, {{1, 100}, {2, 28}, {3, 10}, {2, 20, 40}, {3, 16, 27}, {4, 12, 20}, {5, 6, 16}},
                   4 * kToneCycle, {{0, 64}, {12, 56}, {32, 44}, {64, 32}, {128, 20}, {220, 10}, {340, 4}, {480, 0}},
                   16);
}

// Plucked chords, and the harp that runs under the title tune.
Sample pluck()
{
    return ringing("pluck", 48,
                   {{1, 100}, {2, 22}, {3, 8}, {2, 28, 30}, {3, 25, 20}, {4, 22, 15}, {5, 15, 12}, {6, 9, 10}},
                   kToneCycle / 2, {{0, 64}, {8, 52}, {24, 36}, {48, 22}, {80, 12}, {128, 5}, {192, 0}}, 16);
}

// Music-box celesta: a pure fundamental with a little second harmonic, and a
// tine at the fourth and sixth partials that dies within the attack.
Sample celesta()
{
    return ringing("celesta", 48, {{1, 100}, {2, 10}, {2, 16, 23}, {3, 5, 16}, {4, 26, 9}, {6, 9, 6}},
                   2 * kToneCycle,
                   {{0, 64}, {6, 58}, {20, 44}, {40, 31}, {70, 19}, {110, 10}, {160, 4}, {220, 1}, {260, 0}}, 32);
}

// Soft pad: five steady harmonics, the second and third each joined by a
// quieter copy one cycle apart per loop, so the tone shimmers a little while
// the fundamental, which carries the level, stands still. Half the cycle
// length of the other tones keeps that loop (128 cycles, one shimmer about
// every half second at C-5) in 32768 samples. A 30 ms fade-in (at C-5)
// before the loop; a new chord fades the old one out.
Sample pad()
{
    constexpr uint32_t kCycle = kToneCycle / 2, kCycles = 128, kLoop = kCycle * kCycles, kAttack = 2048;
    std::vector<int32_t> buf(kAttack + kLoop);
    constexpr int32_t amps[] = {100, 32, 16, 7, 3};
    for (uint32_t h = 1; h <= 5; ++h) addPartial(buf, {h * kCycles, kLoop, q15(amps[h - 1]), 0});
    addPartial(buf, {2 * kCycles + 1, kLoop, q15(10), 0});
    addPartial(buf, {3 * kCycles - 1, kLoop, q15(5), 0});
    for (uint32_t n = 0; n < kAttack; ++n) {
        const int64_t ramp = int64_t(n) * n;   // gentle start, quicker finish
        buf[n] = int32_t(buf[n] * ramp / (int64_t(kAttack) * kAttack));
    }
    Sample s{"soft pad", finish(buf, 0, 0), kToneRate / 2};
    s.loopBegin = kAttack;
    s.loopEnd = kAttack + kLoop;
    s.newNote = NewNote::kFade;
    s.fadeout = 24;
    return s;
}

// Kept as bytes: for the bells and the snare, noise themselves, the rounding
// to 8 bits is more noise under their own.
Sample eightBit(Sample s)
{
    for (int16_t& v : s.pcm) v = int16_t(((v + 128) >> 8) * 256);
    s.storage = Storage::kBytes;
    return s;
}

} // namespace

std::vector<Sample> makeSamples()
{
    std::vector<Sample> s;
    s.push_back(eightBit(sleighBells("sleigh bells 1", 0x5EED1u)));
    s.push_back(eightBit(sleighBells("sleigh bells 2", 0xB311Eu)));
    s.push_back(eightBit(sleighBells("sleigh bells 3", 0x7A1E5u)));
    s.push_back(kick());
    s.push_back(eightBit(snare()));
    s.push_back(bass());
    s.push_back(celesta());
    s.push_back(pad());
    s.push_back(pluck());
    return s;
}
