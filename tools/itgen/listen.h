// Listening by numbers: the score read back from a module file, and the
// measures that stand in for ears on a rendering of it (the pitch of a note,
// levels and balance, energy per band, steps in the waveform). Header-only,
// shared by `itgen --analyse` and the music tests; it reads any module this
// generator has written, old or new, so figures before and after a change
// come from the same code.
#pragma once

#include "mikrender.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace listen {

constexpr int kMaxChannels = 64;

struct Note {
    double time;        // seconds from the section's start
    int row;            // row within the section
    int channel, note;  // note 60 is middle C
    int instrument;     // 1-based; a sample number in a sample-mode module
    int volume;         // 0..64, -1 if the cell gives none
    double fade;        // seconds it takes to fade out under the next note on
                        // its channel; 0 if that note cuts it
};

// A row of a note that a note of the same pitch follows on its channel, from
// the note's second tick on: where the note is damped (by its envelope, a
// volume slide, a cut or a volume of its own) so that the repeat does not
// cancel it. The player steps the volume at the row's ticks.
struct Damp {
    double time;        // the row's first tick that counts, seconds from the section's start
    int row, channel;
    int ticks;          // the row's ticks that count
    int tickFrames;     // frames a tick lasts
    int param;          // a volume slide's parameter (Dxy) on the row, else 0
};

// One section as the player walks it: from its first position until the
// jump back to it (or the end of the order list).
struct Score {
    std::vector<std::string> names;   // instrument names (sample names in sample mode)
    std::vector<int> fadeouts;        // per instrument: 1024ths per tick once faded, 0 = cut
    std::vector<bool> repeatsCut;     // per instrument: a note repeating the one still sounding cuts it
    std::vector<bool> checksRepeats;  // per instrument: it looks for a voice of its own note (the
                                      // sounds that ring, which the score damps before a repeat)
    bool linearSlides = false;
    std::vector<Note> notes;          // in time order
    std::vector<Damp> damps;          // in time order
    int rows = 0;
    double loopSeconds = 0;           // when the section jumps back
    double loopStart = 0;             // where that jump lands, first time through
    int loopRow = 0;                  // and the row it lands on

    std::string nameOf(int instrument) const
    {
        return instrument >= 1 && instrument <= int(names.size()) ? names[instrument - 1] : "";
    }
    std::vector<Note> on(int channel) const
    {
        std::vector<Note> out;
        for (const Note& n : notes)
            if (n.channel == channel) out.push_back(n);
        return out;
    }
};

inline double hertz(int note) { return 261.6255653 * std::pow(2.0, (note - 60) / 12.0); }
inline double cents(double hz, double reference) { return 1200.0 * std::log2(hz / reference); }
inline double decibels(double ratio) { return ratio > 0 ? 20.0 * std::log10(ratio) : -999.0; }

namespace detail {

struct Reader {
    std::vector<uint8_t> b;
    bool ok(size_t at, size_t n) const { return at + n <= b.size(); }
    unsigned u8(size_t at) const { return ok(at, 1) ? b[at] : 0; }
    unsigned u16(size_t at) const { return u8(at) | u8(at + 1) << 8; }
    uint32_t u32(size_t at) const { return u16(at) | uint32_t(u16(at + 2)) << 16; }
    std::string text(size_t at, size_t n) const
    {
        std::string s;
        for (size_t i = 0; i < n && ok(at + i, 1) && b[at + i]; ++i) s += char(b[at + i]);
        return s;
    }
};

struct Cell {
    int note = -1, instrument = 0, volume = -1, command = 0, param = 0;
};

// Unpacks one pattern into rows x 64 cells, with the format's memory of the
// last mask and values per channel.
inline std::vector<Cell> unpack(const Reader& r, size_t at, int& rows)
{
    rows = int(r.u16(at + 2));
    std::vector<Cell> cells(size_t(rows) * kMaxChannels);
    unsigned mask[kMaxChannels] = {};
    Cell last[kMaxChannels];
    size_t p = at + 8;
    for (int row = 0; row < rows && r.ok(p, 1);) {
        const unsigned flag = r.u8(p++);
        if (!flag) { ++row; continue; }
        const int ch = int((flag - 1) & 63);
        if (flag & 128) mask[ch] = r.u8(p++);
        Cell& c = cells[size_t(row) * kMaxChannels + ch];
        const unsigned m = mask[ch];
        if (m & 1) last[ch].note = int(r.u8(p++));
        if (m & 2) last[ch].instrument = int(r.u8(p++));
        if (m & 4) last[ch].volume = int(r.u8(p++));
        if (m & 8) { last[ch].command = int(r.u8(p)); last[ch].param = int(r.u8(p + 1)); p += 2; }
        if (m & (1 | 16)) c.note = last[ch].note;
        if (m & (2 | 32)) c.instrument = last[ch].instrument;
        if (m & (4 | 64)) c.volume = last[ch].volume;
        if (m & (8 | 128)) { c.command = last[ch].command; c.param = last[ch].param; }
    }
    return cells;
}

} // namespace detail

// The mixer runs the song in ticks of a whole number of frames (at 44100 Hz
// and tempo 118, 934 frames rather than 934.3), so times are counted that way.
inline int framesPerTick(int rate, int tempo) { return rate * 125 / (tempo * 50); }

// Reads `path` and walks the section starting at song `position`. Returns ""
// or what is wrong with the file.
inline std::string readSection(const std::string& path, int position, int rate, Score& out)
{
    out = Score{};
    detail::Reader r;
    std::ifstream in(path, std::ios::binary);
    r.b.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!r.ok(0, 0xC0) || r.text(0, 4) != "IMPM") return "not an Impulse Tracker module";
    const unsigned orders = r.u16(0x20), instruments = r.u16(0x22), samples = r.u16(0x24), patterns = r.u16(0x26);
    const unsigned flags = r.u16(0x2C);
    out.linearSlides = flags & 8;
    const size_t pointers = 0xC0 + orders;
    if (!r.ok(pointers, 4 * (instruments + samples + patterns))) return "truncated pointer tables";
    if (flags & 4)
        for (unsigned i = 0; i < instruments; ++i) {
            const size_t at = r.u32(pointers + 4 * i);
            out.names.push_back(r.text(at + 0x20, 26));
            out.fadeouts.push_back(r.u8(at + 0x11) == 3 ? int(r.u16(at + 0x14)) : 0);   // note fade
            out.repeatsCut.push_back(r.u8(at + 0x12) == 1 && r.u8(at + 0x13) == 0);      // same note: cut
            out.checksRepeats.push_back(r.u8(at + 0x12) == 1);
        }
    else
        for (unsigned i = 0; i < samples; ++i)
            out.names.push_back(r.text(r.u32(pointers + 4 * (instruments + i)) + 0x14, 26));

    int speed = int(r.u8(0x32)), tempo = int(r.u8(0x33));
    long frames = 0;
    int pos = position;
    std::vector<std::pair<long, int>> entered(orders, {-1, 0});   // first frame and row of each position
    auto finish = [&](int jump) {
        out.loopSeconds = double(frames) / rate;
        if (jump >= 0 && jump < int(orders) && entered[jump].first >= 0) {
            out.loopStart = double(entered[jump].first) / rate;
            out.loopRow = entered[jump].second;
        }
        // The rows of every note before a repeat of its pitch, across the
        // jump back too. What the damping leaves is too little to move the
        // repeat's pitch: the repeat need not wait for it to fade.
        std::vector<Damp> damps;
        for (Damp d : out.damps) {
            Note *before = nullptr, *after = nullptr, *again = nullptr;
            for (Note& n : out.notes) {
                if (n.channel != d.channel) continue;
                if (n.row <= d.row) before = &n;
                else if (!after) after = &n;
                if (!again && n.row >= out.loopRow) again = &n;
            }
            if (!after) after = again;
            const int i = before ? before->instrument : 0;
            if (before && after && before->note == after->note && i <= int(out.checksRepeats.size()) &&
                out.checksRepeats[i - 1]) {
                if (before->row == d.row) {   // the note's own start is no step
                    d.time += double(d.tickFrames) / rate;
                    --d.ticks;
                }
                damps.push_back(d);
                before->fade = 0;
            }
        }
        out.damps = std::move(damps);
        // A repeat of the note still sounding, where the instrument cuts it, does not wait for its fade.
        std::vector<int> last(kMaxChannels, -1);
        for (size_t i = 0; i < out.notes.size(); ++i) {
            Note& n = out.notes[i];
            if (last[n.channel] >= 0) {
                Note& before = out.notes[size_t(last[n.channel])];
                const bool cut = n.instrument <= int(out.repeatsCut.size()) && out.repeatsCut[n.instrument - 1];
                if (before.note == n.note && before.instrument == n.instrument && cut) before.fade = 0;
            }
            last[n.channel] = int(i);
        }
        return std::string();
    };
    for (int guard = 0; guard < 256 && pos < int(orders); ++guard) {
        const unsigned pattern = r.u8(0xC0 + pos);
        if (pattern == 255) break;
        if (entered[pos].first < 0) entered[pos] = {frames, out.rows};
        if (pattern >= patterns) { ++pos; continue; }
        int rows = 0;
        const std::vector<detail::Cell> cells =
            detail::unpack(r, r.u32(pointers + 4 * (instruments + samples + pattern)), rows);
        int jump = -1;
        for (int row = 0; row < rows; ++row) {
            const detail::Cell* line = &cells[size_t(row) * kMaxChannels];
            for (int ch = 0; ch < kMaxChannels; ++ch) {
                if (line[ch].command == 1 && line[ch].param) speed = line[ch].param;
                if (line[ch].command == 20 && line[ch].param >= 0x20) tempo = line[ch].param;
                if (line[ch].command == 2) jump = line[ch].param;
            }
            const double tick = double(framesPerTick(rate, tempo)) / rate;
            for (int ch = 0; ch < kMaxChannels; ++ch) {
                const detail::Cell& c = line[ch];
                if (c.note < 0 || c.note >= 120 || !c.instrument) continue;
                const int fadeout = c.instrument <= int(out.fadeouts.size()) ? out.fadeouts[c.instrument - 1] : 0;
                out.notes.push_back({double(frames) / rate, out.rows, ch, c.note, c.instrument, c.volume,
                                     fadeout ? tick * 1024 / fadeout : 0.0});
            }
            for (int ch = 0; ch < kMaxChannels; ++ch)   // kept by finish() where a note and its repeat hold it
                out.damps.push_back({double(frames) / rate, out.rows, ch, speed, framesPerTick(rate, tempo),
                                     line[ch].command == 4 ? line[ch].param : 0});
            frames += long(speed) * framesPerTick(rate, tempo);
            ++out.rows;
            if (jump >= 0) break;
        }
        if (jump >= 0 && jump <= pos) return finish(jump);
        pos = jump >= 0 ? jump : pos + 1;
    }
    return finish(-1);
}

// A rendering as floating-point stereo, full scale 1.
struct Audio {
    std::vector<float> left, right;
    int rate = 44100;

    explicit Audio(const mikrender::Rendering& r) : rate(r.rate)
    {
        const size_t n = r.frames();
        left.resize(n);
        right.resize(n);
        for (size_t i = 0; i < n; ++i) {
            left[i] = r.pcm[i * r.channels] / 32768.0f;
            right[i] = r.pcm[i * r.channels + (r.channels > 1)] / 32768.0f;
        }
    }
    size_t frames() const { return left.size(); }
    size_t at(double seconds) const { return std::min(frames(), size_t(std::max(0.0, seconds) * rate)); }
    std::vector<float> mono() const
    {
        std::vector<float> m(frames());
        for (size_t i = 0; i < m.size(); ++i) m[i] = 0.5f * (left[i] + right[i]);
        return m;
    }
};

inline double rms(const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0;
    to = std::min(to, x.size());
    for (size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// Right over left, in dB.
inline double balance(const Audio& a, size_t from, size_t to)
{
    return decibels(rms(a.right, from, to) / std::max(1e-12, rms(a.left, from, to)));
}

inline double correlation(const Audio& a, size_t from, size_t to)
{
    double lr = 0, ll = 0, rr = 0;
    for (size_t i = from; i < std::min(to, a.frames()); ++i) {
        lr += double(a.left[i]) * a.right[i];
        ll += double(a.left[i]) * a.left[i];
        rr += double(a.right[i]) * a.right[i];
    }
    return ll > 0 && rr > 0 ? lr / std::sqrt(ll * rr) : 0.0;
}

// The frequency near `guess` (within `span` cents) at which a Hann-windowed
// stretch of `x` is strongest: a scan, then halving steps. For one clear
// partial the error is a small fraction of a cent.
inline double pitchNear(const std::vector<float>& x, int rate, size_t from, size_t to, double guess,
                        double span = 60.0)
{
    to = std::min(to, x.size());
    if (to <= from + 64) return 0;
    const size_t n = to - from;
    std::vector<double> w(n);
    for (size_t i = 0; i < n; ++i) w[i] = x[from + i] * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n - 1)));
    auto strength = [&](double hz) {
        const std::complex<double> step = std::polar(1.0, -2 * M_PI * hz / rate);
        std::complex<double> turn = 1, sum = 0;
        for (size_t i = 0; i < n; ++i, turn *= step) sum += w[i] * turn;
        return std::norm(sum);
    };
    // A quarter of the window's bin width is fine enough not to miss the peak.
    const double bin = listen::cents(guess + double(rate) / double(n), guess);
    const double scan = std::clamp(bin / 4, 0.5, 10.0);
    double best = guess, top = -1;
    for (double c = -span; c <= span; c += scan) {
        const double hz = guess * std::pow(2.0, c / 1200.0), s = strength(hz);
        if (s > top) { top = s; best = hz; }
    }
    for (double c = scan / 2; c > 0.005; c /= 2) {
        const double down = best * std::pow(2.0, -c / 1200.0), up = best * std::pow(2.0, c / 1200.0);
        const double sd = strength(down), su = strength(up);
        if (sd > top && sd >= su) { top = sd; best = down; }
        else if (su > top) { top = su; best = up; }
    }
    return best;
}

// The stretch of note i of one channel to measure its pitch on: from
// `settle` after it starts to a little before the next note, at most
// `longest`. Where it repeats the pitch before, it starts only once the old
// voice has faded: two voices of one pitch drift in phase as their mix
// changes, which moves a spectral peak by a cent or two. A repeat too short
// to outlast the fade gets an empty stretch.
inline std::pair<double, double> steadyPart(const std::vector<Note>& channel, size_t i, double loop,
                                            double settle = 0.03, double longest = 0.5)
{
    const Note& n = channel[i];
    const bool repeat = i > 0 && channel[i - 1].note == n.note;
    const double start = n.time + std::max(settle, repeat ? channel[i - 1].fade : 0.0);
    const double next = i + 1 < channel.size() ? channel[i + 1].time : loop;
    const double end = std::min(next - 0.01, n.time + std::max(longest, start - n.time + 0.1));
    return {start, end - start >= 0.04 ? end : start};
}

// In-place radix-2 transform; n a power of two.
inline void fft(std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> root = std::polar(1.0, -2 * M_PI / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1;
            for (size_t k = 0; k < len / 2; ++k, w *= root) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// Average power spectrum of [from, to) in Hann-windowed frames of `n`
// (half overlapping); bin k is k * rate / n Hz.
inline std::vector<double> spectrum(const std::vector<float>& x, size_t from, size_t to, size_t n = 8192)
{
    std::vector<double> power(n / 2 + 1, 0.0);
    int frames = 0;
    std::vector<std::complex<double>> a(n);
    for (size_t at = from; at + n <= std::min(to, x.size()); at += n / 2, ++frames) {
        for (size_t i = 0; i < n; ++i) a[i] = x[at + i] * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n)));
        fft(a);
        for (size_t k = 0; k <= n / 2; ++k) power[k] += std::norm(a[k]);
    }
    for (double& p : power) p /= std::max(frames, 1);
    return power;
}

// Share of the power between `low` and `high` Hz.
inline double bandShare(const std::vector<double>& power, int rate, double low, double high)
{
    const double hzPerBin = double(rate) / double(2 * (power.size() - 1));
    double band = 0, all = 0;
    for (size_t k = 1; k < power.size(); ++k) {
        all += power[k];
        if (k * hzPerBin >= low && k * hzPerBin < high) band += power[k];
    }
    return all > 0 ? band / all : 0.0;
}

// The largest sample-to-sample step of `x` within [from, to).
inline double largestStep(const std::vector<float>& x, size_t from, size_t to)
{
    double step = 0;
    for (size_t i = std::max<size_t>(from, 1); i < std::min(to, x.size()); ++i)
        step = std::max(step, double(std::fabs(x[i] - x[i - 1])));
    return step;
}

inline double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Power-weighted mean frequency of a spectrum (bin k is k * rate / n Hz).
inline double centroid(const std::vector<double>& power, int rate)
{
    const double hzPerBin = double(rate) / double(2 * (power.size() - 1));
    double weighted = 0, all = 0;
    for (size_t k = 1; k < power.size(); ++k) {
        weighted += k * hzPerBin * power[k];
        all += power[k];
    }
    return all > 0 ? weighted / all : 0.0;
}

// Power of a Hann-windowed stretch [from, to) of `x` between `low` and `high` Hz.
inline double bandPower(const std::vector<float>& x, int rate, size_t from, size_t to, double low, double high)
{
    to = std::min(to, x.size());
    if (to <= from + 64) return 0;
    size_t n = 1;
    while (n < to - from) n <<= 1;
    std::vector<std::complex<double>> a(n);
    for (size_t i = from; i < to; ++i)
        a[i - from] = x[i] * (0.5 - 0.5 * std::cos(2 * M_PI * double(i - from) / double(to - from - 1)));
    fft(a);
    double sum = 0;
    for (size_t k = 1; k <= n / 2; ++k) {
        const double hz = double(k) * rate / double(n);
        if (hz >= low && hz < high) sum += std::norm(a[k]);
    }
    return sum;
}

// How far each note of `channel`, heard alone in `part`, stands above
// `rest` (everything else) in its own third-octave band, in dB: from 30 ms
// after it starts to the next note, at most 0.5 s.
inline std::vector<double> bandLeads(const std::vector<float>& part, const std::vector<float>& rest, int rate,
                                     const std::vector<Note>& channel, double loop)
{
    std::vector<double> leads;
    for (size_t i = 0; i < channel.size(); ++i) {
        const double next = i + 1 < channel.size() ? channel[i + 1].time : loop;
        const size_t from = size_t((channel[i].time + 0.03) * rate);
        const size_t to = size_t((std::min(next, channel[i].time + 0.5) - 0.01) * rate);
        const double hz = hertz(channel[i].note), low = hz * std::pow(2.0, -1.0 / 6), high = hz * std::pow(2.0, 1.0 / 6);
        const double ours = bandPower(part, rate, from, to, low, high);
        const double theirs = bandPower(rest, rate, from, to, low, high);
        if (ours > 0) leads.push_back(10 * std::log10(ours / std::max(theirs, 1e-20)));
    }
    return leads;
}

// How loudly each note starts against its written volume: the amplitude of
// its own fundamental over [5, 45) ms after it starts, in dB, less the
// volume's own 20 log10(v / 64), less the median of the same figure over the
// channel's notes that change pitch. A note repeating the pitch still
// sounding under it is the case to watch: two voices of one pitch at
// different phases partly cancel. Notes that change pitch, heard against a
// voice of another pitch fading under them, show what the measure itself
// spreads. Fills the two lists with the notes' figures, in dB.
inline void startLevels(const std::vector<float>& x, int rate, const std::vector<Note>& channel,
                        std::vector<double>& repeats, std::vector<double>& changes)
{
    std::vector<double> level(channel.size());
    std::vector<bool> repeat(channel.size());
    std::vector<double> changed;
    for (size_t i = 0; i < channel.size(); ++i) {
        const Note& n = channel[i];
        const size_t from = size_t((n.time + 0.005) * rate), to = size_t((n.time + 0.045) * rate);
        if (to > x.size()) continue;
        const double hz = hertz(n.note);
        std::complex<double> sum = 0, turn = 1;
        const std::complex<double> step = std::polar(1.0, -2 * M_PI * hz / rate);
        double weights = 0;
        for (size_t k = from; k < to; ++k, turn *= step) {
            const double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(k - from) / double(to - from - 1));
            sum += w * double(x[k]) * turn;
            weights += w;
        }
        const int volume = n.volume < 0 ? 64 : std::max(n.volume, 1);
        level[i] = decibels(2 * std::abs(sum) / weights) - decibels(volume / 64.0);
        repeat[i] = i > 0 && channel[i - 1].note == n.note;
        if (!repeat[i]) changed.push_back(level[i]);
    }
    const double reference = median(changed);
    for (size_t i = 0; i < channel.size(); ++i) {
        if (size_t((channel[i].time + 0.045) * rate) > x.size()) continue;
        (repeat[i] ? repeats : changes).push_back(level[i] - reference);
    }
}

// How far the volume steps of damped rows stand out in `x`: at each tick of
// `damps` (other parts' notes start on some), the largest sample-to-sample
// step within two samples of the tick, in dB over the largest in the rest of
// the 3 ms either side. A player that steps the volume with no ramp clicks there, on
// the tick's first sample; the steepest stretch of a smooth wave spans more
// than that, so it does not count.
inline std::vector<double> tickJumps(const std::vector<float>& x, int rate, const std::vector<Damp>& damps)
{
    std::vector<double> out;
    std::vector<size_t> ticks;
    for (const Damp& d : damps)
        for (int k = 0; k < d.ticks; ++k) ticks.push_back(size_t(std::llround(d.time * rate)) + size_t(k) * d.tickFrames);
    std::sort(ticks.begin(), ticks.end());
    ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());   // parts damped together tick together
    constexpr size_t kNear = 2;
    const size_t three = size_t(3 * rate / 1000);
    for (size_t at : ticks) {
        if (at < three || at + three > x.size()) continue;
        const double jump = largestStep(x, at - kNear, at + kNear + 1);
        const double around = std::max(largestStep(x, at - three, at - kNear), largestStep(x, at + kNear + 1, at + three));
        if (jump > 0) out.push_back(decibels(jump / std::max(around, 1e-9)));
    }
    return out;
}

// Third-octave bands (a sixth of an octave either side of `centre`) as a
// share of the whole energy of a spectrum, in dB.
inline double thirdOctave(const std::vector<double>& power, int rate, double centre)
{
    const double share = bandShare(power, rate, centre * std::pow(2.0, -1.0 / 6), centre * std::pow(2.0, 1.0 / 6));
    return 10 * std::log10(std::max(share, 1e-12));
}

} // namespace listen
