// Additive synthesis of the module's seven samples. No floating point and no
// libm: the sine comes from a table built by an integer Taylor series, noise
// from our own xorshift, decays from "env -= env / tau" per sample. The same
// source therefore yields the same bytes on any compiler and C library.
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

// A sine partial of num/den cycles per sample. The phase is computed from the
// sample index, not accumulated, so a partial with a whole number of cycles
// in a loop lands on exactly the same phase when the loop comes round.
struct Partial {
    uint32_t num, den;
    int32_t amplitude;   // Q15
    uint32_t tau;        // decay time constant in samples, 0 = steady
    uint32_t start = 0;  // first sample
};

void addPartial(std::vector<int32_t>& buf, const Partial& p)
{
    int64_t env = kOne;
    for (uint32_t n = p.start; n < buf.size(); ++n) {
        const uint64_t k = n - p.start;
        const uint32_t phase = uint32_t(((k * p.num) << 32) / p.den);
        const int32_t s = (sine(phase) * p.amplitude) >> 15;
        buf[n] += int32_t((s * (env >> 15)) >> 15);
        if (p.tau) env -= env / p.tau;
    }
}

// Our own noise source: rand() belongs to the game.
struct Noise {
    uint32_t state;
    int32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return int32_t(state >> 16) - 32768;
    }
};

// Decaying noise from `start`, high-passed by a first difference (bright hiss
// for the bells) or low-passed by a one-pole filter (a soft snare body).
void addNoise(std::vector<int32_t>& buf, Noise& noise, int32_t amplitude, uint32_t tau,
              uint32_t start, bool bright)
{
    int64_t env = kOne;
    int32_t prev = 0, low = 0;
    for (uint32_t n = start; n < buf.size(); ++n) {
        const int32_t x = noise.next();
        int32_t s;
        if (bright) {
            s = (x - prev) / 2;
            prev = x;
        } else {
            low += (x - low) >> 2;
            s = low;
        }
        s = (s * amplitude) >> 15;
        buf[n] += int32_t((s * (env >> 15)) >> 15);
        env -= env / tau;
    }
}

// Linear fade-in over `attack` samples and fade-out over the last `release`,
// then scale to kPeak: the patterns' volumes alone decide the balance.
std::vector<int16_t> finish(std::vector<int32_t>& buf, uint32_t attack, uint32_t release)
{
    const uint32_t len = uint32_t(buf.size());
    for (uint32_t n = 0; n < attack && n < len; ++n) buf[n] = int32_t(int64_t(buf[n]) * n / attack);
    for (uint32_t n = 0; n < release && n < len; ++n) {
        int32_t& s = buf[len - 1 - n];
        s = int32_t(int64_t(s) * n / release);
    }
    int32_t peak = 1;
    for (int32_t s : buf) peak = std::max(peak, std::abs(s));
    std::vector<int16_t> pcm(len);
    for (uint32_t n = 0; n < len; ++n) pcm[n] = int16_t(int64_t(buf[n]) * kPeak / peak);
    return pcm;
}

constexpr uint32_t ms(uint32_t rate, uint32_t millis) { return rate * millis / 1000; }
constexpr int32_t q15(int32_t percent) { return 32767 * percent / 100; }

// A quick shake: four strikes of a cluster of small bells, each strike a
// little detuned from the last, over a bright hiss.
Sample sleighBells()
{
    constexpr uint32_t kRate = kNoiseRate;
    std::vector<int32_t> buf(ms(kRate, 320));
    struct Strike { uint32_t at; int32_t gain; };
    constexpr Strike strikes[] = {{0, 100}, {18, 70}, {41, 85}, {76, 50}};
    constexpr uint32_t freqs[] = {2960, 4180, 5340, 6720, 8410};
    constexpr int32_t amps[] = {50, 60, 50, 40, 30};
    constexpr uint32_t taus[] = {90, 70, 60, 50, 40};
    Noise noise{0x5EED1u};
    for (uint32_t s = 0; s < 4; ++s) {
        const uint32_t at = ms(kRate, strikes[s].at);
        for (int p = 0; p < 5; ++p)
            addPartial(buf, {freqs[p] + s * 37, kRate, q15(amps[p] * strikes[s].gain / 100),
                             ms(kRate, taus[p]), at});
        addNoise(buf, noise, q15(45 * strikes[s].gain / 100), ms(kRate, 20), at, true);
    }
    return {"sleigh bells", finish(buf, 4, ms(kRate, 30)), kRate};
}

// A soft kick: a sine falling from about 150 Hz to 48 Hz.
Sample kick()
{
    constexpr uint32_t kRate = kNoiseRate;
    std::vector<int32_t> buf(ms(kRate, 350));
    int64_t amp = kOne, sweep = kOne;
    uint32_t phase = 0;
    for (int32_t& s : buf) {
        s = int32_t((sine(phase) * (amp >> 15)) >> 15);
        const int64_t freqQ16 = (int64_t(48) << 16) + ((int64_t(100) << 16) * sweep >> 30);
        phase += uint32_t((freqQ16 << 16) / kRate);
        amp -= amp / ms(kRate, 120);
        sweep -= sweep / ms(kRate, 35);
    }
    return {"soft kick", finish(buf, 16, ms(kRate, 40)), kRate};
}

// A light snare: dull noise over a short low tone, nothing harsh.
Sample snare()
{
    constexpr uint32_t kRate = kNoiseRate;
    std::vector<int32_t> buf(ms(kRate, 220));
    Noise noise{0xC0FFEEu};
    addNoise(buf, noise, q15(80), ms(kRate, 50), 0, false);
    addPartial(buf, {185, kRate, q15(40), ms(kRate, 40)});
    return {"light snare", finish(buf, 8, ms(kRate, 30)), kRate};
}

// Harmonic tone of kToneCycle samples per cycle; higher partials die faster,
// as in a plucked string.
Sample plucked(const char* name, uint32_t cycles, uint32_t tau,
               std::initializer_list<int32_t> percentByHarmonic, uint32_t attack, uint32_t release)
{
    std::vector<int32_t> buf(kToneCycle * cycles);
    uint32_t h = 1;
    for (int32_t percent : percentByHarmonic) {
        if (percent) addPartial(buf, {h, kToneCycle, q15(percent), tau / h});
        ++h;
    }
    return {name, finish(buf, attack, release), kToneRate};
}

// Music-box celesta: a pure fundamental with a fast-fading tine at the fourth
// and sixth partials.
Sample celesta()
{
    std::vector<int32_t> buf(kToneCycle * 400);
    addPartial(buf, {1, kToneCycle, q15(100), 9000});
    addPartial(buf, {2, kToneCycle, q15(22), 4000});
    addPartial(buf, {3, kToneCycle, q15(5), 3000});
    addPartial(buf, {4, kToneCycle, q15(25), 1800});
    addPartial(buf, {6, kToneCycle, q15(8), 900});
    return {"celesta", finish(buf, 8, 2048), kToneRate};
}

// Soft pad: three slightly detuned voices (99, 100 and 101 cycles in one loop
// of 100 tone cycles), so the chorus beats once per loop and the loop joins
// exactly. The first loop's length fades in; the second one repeats.
Sample pad()
{
    constexpr uint32_t kLoop = kToneCycle * 100;
    std::vector<int32_t> buf(2 * kLoop);
    constexpr int32_t amps[] = {100, 30, 14, 6, 3};
    for (uint32_t voice = 99; voice <= 101; ++voice)
        for (uint32_t h = 1; h <= 5; ++h)
            addPartial(buf, {h * voice, kLoop, q15(amps[h - 1] / 3), 0});
    for (uint32_t n = 0; n < kLoop; ++n) {
        const int64_t ramp = int64_t(n) * n;   // gentle start, quicker finish
        buf[n] = int32_t(buf[n] * ramp / (int64_t(kLoop) * kLoop));
    }
    Sample s{"soft pad", finish(buf, 0, 0), kToneRate};
    s.loopBegin = kLoop;
    s.loopEnd = 2 * kLoop;
    return s;
}

} // namespace

std::vector<Sample> makeSamples()
{
    std::vector<Sample> s;
    s.push_back(sleighBells());
    s.push_back(kick());
    s.push_back(snare());
    s.push_back(plucked("bass", 180, 3200, {100, 50, 28, 12, 6}, 24, 1024));
    s.push_back(celesta());
    s.push_back(pad());
    s.push_back(plucked("pluck", 140, 2600, {100, 50, 33, 25, 20, 12}, 8, 1024));
    return s;
}
