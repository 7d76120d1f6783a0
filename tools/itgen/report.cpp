// `itgen --analyse`: both sections rendered through libmikmod as the game
// plays them, whole and part by part, and measured the way a listener would
// complain: missing or mistuned notes, a lopsided stereo picture, a pad that
// throbs, bells that whistle, no dynamics, clicks where notes change.
#include "report.h"

#include "listen.h"
#include "players.h"
#include "song.h"

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace {

using listen::Audio;
using listen::Note;
using listen::Score;

// The parts by channel, the same in every module this generator has written;
// the first four are tonal.
struct Part {
    const char* name;
    uint64_t channels;
};
constexpr Part kParts[] = {
    {"lead", 1 << 0}, {"harmony", 1 << 1}, {"bass", 1 << 2}, {"chords", 7 << 3}, {"bells", 1 << 6}, {"drums", 1 << 7},
};
enum PartIndex { kLeadPart, kHarmonyPart, kBassPart, kChordsPart, kBellsPart };
constexpr int kLead = 0, kHarmony = 1, kChord1 = 3, kChord3 = 5, kBells = 6;   // channels

const char* noteName(double hz)
{
    static const char* names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    const int n = int(std::lround(12 * std::log2(hz / 261.6255653))) + 60;
    return names[((n % 12) + 12) % 12];
}

struct Section {
    const char* name;
    int position;
    Score score;
    std::unique_ptr<Audio> mix;
    std::unique_ptr<Audio> accompaniment;          // everything but the lead
    std::map<int, std::unique_ptr<Audio>> parts;   // by index into kParts
};

// Level in dBFS of `x`, a rendering's mono sum, over [from, to) seconds.
double levelOf(const std::vector<float>& x, const Audio& a, double from, double to)
{
    return listen::decibels(listen::rms(x, a.at(from), a.at(to)));
}

std::string renderInto(const char* path, const Section& s, uint64_t channels, std::unique_ptr<Audio>& out)
{
    mikrender::Rendering r;
    const std::string error = mikrender::render(path, s.position, s.score.loopSeconds, r, channels);
    if (error.empty()) out = std::make_unique<Audio>(r);
    return error;
}

// Pitch error in cents of every note on `channel` that can be measured on
// `audio` (see listen::steadyPart); `unmeasured` counts the others.
std::vector<double> pitchErrors(const Section& s, const Audio& audio, int channel, int& unmeasured,
                                double longest = 0.5)
{
    const std::vector<float> x = audio.mono();
    const std::vector<Note> notes = s.score.on(channel);
    std::vector<double> errors;
    for (size_t i = 0; i < notes.size(); ++i) {
        const auto [from, to] = listen::steadyPart(notes, i, s.score.loopSeconds, 0.03, longest);
        const double want = listen::hertz(notes[i].note);
        const double got = listen::pitchNear(x, audio.rate, audio.at(from), audio.at(to), want);
        if (got > 0) errors.push_back(listen::cents(got, want));
        else unmeasured++;
    }
    return errors;
}

void printTuning(const Section& s)
{
    std::printf("\npitch of every note against the written one (cents; the search spans +-60):\n\n");
    std::printf("| part | notes measured | quick repeats | median error | worst | within +-3 | within +-5 "
                "| instruments |\n|---|---|---|---|---|---|---|---|\n");
    for (int p = kLeadPart; p <= kChordsPart; ++p) {
        std::vector<double> errors;
        int repeats = 0;
        std::set<std::string> used;
        for (int ch = 0; ch < 8; ++ch) {
            if (!(kParts[p].channels >> ch & 1)) continue;
            const std::vector<double> e = pitchErrors(s, *s.parts.at(p), ch, repeats, p == kBassPart ? 0.7 : 0.5);
            errors.insert(errors.end(), e.begin(), e.end());
            for (const Note& n : s.score.on(ch)) used.insert(s.score.nameOf(n.instrument));
        }
        if (errors.empty()) continue;
        double worst = 0;
        int within3 = 0, within5 = 0;
        std::vector<double> size;
        for (double e : errors) {
            if (std::fabs(e) > std::fabs(worst)) worst = e;
            within3 += std::fabs(e) <= 3;
            within5 += std::fabs(e) <= 5;
            size.push_back(std::fabs(e));
        }
        std::string names;
        for (const std::string& n : used) names += (names.empty() ? "" : ", ") + n;
        std::printf("| %s | %zu | %d | %.1f | %+.1f | %d | %d | %s |\n", kParts[p].name, errors.size(), repeats,
                    listen::median(size), worst, within3, within5, names.c_str());
    }
}

void printStereo(const Section& s)
{
    const Audio& m = *s.mix;
    std::printf("\nstereo (right over left, dB) and level of each part alone (dBFS RMS):\n\n");
    std::printf("| | full mix |");
    for (const auto& [p, a] : s.parts) std::printf(" %s |", kParts[p].name);
    std::printf("\n|---|---|");
    for (size_t i = 0; i < s.parts.size(); ++i) std::printf("---|");
    auto row = [&](const char* what, const char* format, auto measure) {
        std::printf("\n| %s | ", what);
        std::printf(format, measure(m));
        for (const auto& [p, a] : s.parts) {
            std::printf(" | ");
            if (listen::rms(a->left, 0, a->frames()) > 0) std::printf(format, measure(*a));
            else std::printf("silent");
        }
        std::printf(" |");
    };
    row("balance", "%+.1f", [](const Audio& a) { return listen::balance(a, 0, a.frames()); });
    row("correlation", "%.2f", [](const Audio& a) { return listen::correlation(a, 0, a.frames()); });
    row("level", "%.1f", [](const Audio& a) { return listen::decibels(listen::rms(a.mono(), 0, a.frames())); });
    std::printf("\n");
}

// Energy low and high in the band. Nothing any part plays belongs above
// 12 kHz (the bells' partials stop at 11): what is there is the mixer's
// images and jitter, heard as faint whistles.
void printBands(const Section& s)
{
    const Audio& m = *s.mix;
    const std::vector<double> all = listen::spectrum(m.mono(), 0, m.frames());
    const std::vector<double> bass = listen::spectrum(s.parts.at(kBassPart)->mono(), 0, m.frames());
    std::printf("\nenergy per band: full mix below 60 Hz %.1f %%; bass part below 50 Hz %.2f %%; "
                "above 12 kHz (dB under each one's whole energy): full mix %.0f",
                100 * listen::bandShare(all, m.rate, 0, 60), 100 * listen::bandShare(bass, m.rate, 0, 50),
                10 * std::log10(listen::bandShare(all, m.rate, 12000, 22050) + 1e-12));
    for (const auto& [p, a] : s.parts) {
        const std::vector<double> power = listen::spectrum(a->mono(), 0, a->frames());
        const double high = listen::bandShare(power, a->rate, 12000, 22050);
        if (listen::rms(a->left, 0, a->frames()) > 0)
            std::printf(", %s %.0f", kParts[p].name, 10 * std::log10(high + 1e-12));
    }
    std::printf("\n");
}

// Loudness bar by bar, and how far each stretch of the tune sits from the whole.
void printDynamics(const Section& s, int rowsPerBar)
{
    const std::vector<float> x = s.mix->mono();
    const double start = s.score.loopStart;   // after an entry row, if the section has one
    const int rows = s.score.rows - s.score.loopRow;
    const double barSeconds = (s.score.loopSeconds - start) / rows * rowsPerBar;
    std::vector<double> bars;
    for (int bar = 0; (bar + 1) * rowsPerBar <= rows; ++bar)
        bars.push_back(levelOf(x, *s.mix, start + bar * barSeconds, start + (bar + 1) * barSeconds));
    std::set<int> volumes;
    for (const Note& n : s.score.on(kLead)) volumes.insert(n.volume);
    const auto [low, high] = std::minmax_element(bars.begin(), bars.end());
    std::printf("\ndynamics: lead volumes %d..%d (%zu different); bar loudness %.1f..%.1f dBFS (range %.1f dB)",
                *volumes.begin(), *volumes.rbegin(), volumes.size(), *low, *high, *high - *low);
    // In play the tune is 4 bars of intro, a 16-bar verse, a 16-bar chorus and a tag.
    if (s.position == kPlayPosition && bars.size() >= 36) {
        auto mean = [&](int first, int count) {
            double sum = 0;
            for (int b = first; b < first + count; ++b) sum += std::pow(10.0, bars[b] / 10);
            return 10 * std::log10(sum / count);
        };
        std::printf("; verse %.1f dBFS, chorus %.1f dBFS", mean(4, 16), mean(20, 16));
    }
    std::printf("; by bar:");
    for (double b : bars) std::printf(" %.0f", b);
    std::printf("\n");
}

// The pad (title chords): how much a held chord swings in level, how often
// a voice starts again and on the same note, how deep a new note dips the
// part and how long it takes to come back.
void printPad(const Section& s)
{
    const Audio& a = *s.parts.at(kChordsPart);
    const std::vector<float> x = a.mono();
    // Voices starting together make one change; a change in which every
    // voice starts the note it already sounds repeats the chord.
    std::map<double, std::map<int, int>> changes;   // time: channel, note
    int restarts = 0, sameNote = 0, sameChord = 0;
    for (int ch = kChord1; ch <= kChord3; ++ch)
        for (const Note& n : s.score.on(ch)) changes[n.time][ch] = n.note;
    std::map<int, int> sounding;
    std::vector<double> starts;
    for (const auto& [t, voices] : changes) {
        starts.push_back(t);
        bool same = true;
        for (const auto& [ch, note] : voices) {
            restarts++;
            const bool again = sounding.count(ch) && sounding[ch] == note;
            sameNote += again;
            same = same && again;
            sounding[ch] = note;
        }
        sameChord += same;
    }
    // Round again from where the jump back lands, with the voices the first
    // time through left sounding: the seam counts too.
    int sameNoteAgain = 0;
    for (const auto& [t, voices] : changes)
        for (const auto& [ch, note] : voices) {
            if (t < s.score.loopStart) continue;
            sameNoteAgain += sounding.count(ch) && sounding[ch] == note;
            sounding[ch] = note;
        }
    constexpr double kWindow = 0.05;
    auto level = [&](double t, double window) { return levelOf(x, a, t, t + window); };
    std::vector<double> swings, dips, rises;
    for (size_t i = 0; i < starts.size(); ++i) {
        const double t = starts[i], next = i + 1 < starts.size() ? starts[i + 1] : s.score.loopSeconds;
        if (next - t >= 1.0) {
            double low = 999, high = -999;
            for (double u = t + 0.5; u + kWindow <= next; u += kWindow) {
                low = std::min(low, level(u, kWindow));
                high = std::max(high, level(u, kWindow));
            }
            swings.push_back(high - low);
        }
        if (i > 0 && next - t >= 0.8) {
            const double before = level(t - kWindow, kWindow), held = level(t + 0.6, kWindow);
            double lowest = 999;
            for (double u = t; u < t + 0.3; u += 0.01) lowest = std::min(lowest, level(u, 0.02));
            dips.push_back(before - lowest);
            double u = t;
            while (u < t + 0.6 && level(u, 0.02) < held - 3) u += 0.005;
            rises.push_back(u - t);
        }
    }
    // From silence at the section's start: the first chord's rise to 90 % of
    // the level it holds half a second later (20 ms steps of 5 ms).
    const double held = listen::rms(x, a.at(0.5), a.at(0.6));
    double rise = 0;
    while (rise < 1.0 && listen::rms(x, a.at(rise), a.at(rise + 0.02)) < 0.9 * held) rise += 0.005;
    std::printf("\npad: the first chord rises to 90 %% of its level in %.0f ms; %d voice starts (%d on the note "
                "already sounding; %d going round again, across the loop) at %zu changes (%d repeating the chord "
                "already sounding); held chords swing by "
                "%.1f dB (median) to %.1f dB (worst) in 50 ms steps; a change dips the part by %.1f dB (median) "
                "and it is back within 3 dB after %.0f ms (median)\n",
                1000 * rise, restarts, sameNote, sameNoteAgain, starts.size(), sameChord, listen::median(swings),
                swings.empty() ? 0.0 : *std::max_element(swings.begin(), swings.end()), listen::median(dips),
                1000 * listen::median(rises));
}

// Bells: how often they strike, and how much of their energy the strongest
// lines of their spectrum hold (a fixed whistle puts most of it in a few).
void printBells(const Section& s)
{
    const Audio& a = *s.parts.at(kBellsPart);
    std::vector<double> power = listen::spectrum(a.mono(), 0, a.frames());
    const double hzPerBin = double(a.rate) / double(2 * (power.size() - 1));
    const size_t low = size_t(1000 / hzPerBin), high = size_t(16000 / hzPerBin), halfWidth = 4;
    double band = 0;
    for (size_t k = low; k < high; ++k) band += power[k];
    std::vector<double> lines;
    double topHz = 0;
    for (int i = 0; i < 5; ++i) {
        const size_t top = size_t(std::max_element(power.begin() + low, power.begin() + high) - power.begin());
        if (i == 0) topHz = top * hzPerBin;
        double line = 0;
        for (size_t k = top - halfWidth; k <= top + halfWidth; ++k) line += std::exchange(power[k], 0.0);
        lines.push_back(line / band);
    }
    std::set<int> sounds;
    const std::vector<Note> hits = s.score.on(kBells);
    for (const Note& n : hits) sounds.insert(n.instrument);
    std::printf("\nbells: %.0f strikes a minute from %zu different samples; the strongest line (%.0f Hz, %s) "
                "holds %.1f %% of their energy in 1-16 kHz, the five strongest %.1f %%; level %.1f dBFS\n",
                hits.size() * 60.0 / s.score.loopSeconds, sounds.size(), topHz, noteName(topHz),
                100 * lines[0], 100 * (lines[0] + lines[1] + lines[2] + lines[3] + lines[4]),
                listen::decibels(listen::rms(a.mono(), 0, a.frames())));
}

// Steps where a lead note takes over from the one before: the largest jump
// between two samples within 1 ms of the change, against the largest in the
// 10 ms before it (the note's own waveform).
void printSteps(const Section& s)
{
    const Audio& a = *s.parts.at(kLeadPart);
    const std::vector<float> x = a.mono();
    const std::vector<Note> notes = s.score.on(kLead);
    std::vector<double> jumps, excess, repeats;
    for (size_t i = 1; i < notes.size(); ++i) {
        if (notes[i].time - notes[i - 1].time > 1.0) continue;
        const size_t at = a.at(notes[i].time), ms = size_t(a.rate / 1000);
        const double jump = listen::largestStep(x, at - ms, at + ms);
        // A repeat follows a note damped to silence: only its own step counts.
        if (notes[i].note == notes[i - 1].note) {
            repeats.push_back(listen::decibels(jump));
            continue;
        }
        const double before = listen::largestStep(x, at - 12 * ms, at - 2 * ms);
        if (before < 1e-3) continue;   // after a rest nothing is cut
        jumps.push_back(listen::decibels(jump));
        excess.push_back(listen::decibels(jump / std::max(before, 1e-9)));
    }
    auto worst = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
    std::printf("\nlead note changes: %zu; largest step at the change %.0f dBFS (median), "
                "%.1f dB (median) and %.1f dB (worst) above the note's own steps just before; "
                "%zu repeats of a pitch: largest step %.0f dBFS (median), %.0f dBFS (worst)\n",
                jumps.size(), listen::median(jumps), listen::median(excess), worst(excess), repeats.size(),
                listen::median(repeats), worst(repeats));
}

// How each lead and harmony note starts against its written volume (see
// listen::startLevels): repeats of the pitch still sounding, and changes.
void printStarts(const Section& s)
{
    std::printf("\nnote starts against the written volume (dB; the notes that change pitch set 0):\n\n"
                "| part | repeats | median | lowest | highest | changes | lowest | highest |\n"
                "|---|---|---|---|---|---|---|---|\n");
    for (int p : {kLeadPart, kHarmonyPart}) {
        std::vector<double> repeats, changes;
        listen::startLevels(s.parts.at(p)->mono(), s.mix->rate, s.score.on(p == kLeadPart ? kLead : kHarmony),
                            repeats, changes);
        auto range = [](const std::vector<double>& v) {
            return v.empty() ? std::pair(0.0, 0.0) : std::pair(*std::min_element(v.begin(), v.end()),
                                                              *std::max_element(v.begin(), v.end()));
        };
        const auto [rLow, rHigh] = range(repeats);
        const auto [cLow, cHigh] = range(changes);
        std::printf("| %s | %zu | %+.1f | %+.1f | %+.1f | %zu | %+.1f | %+.1f |\n", kParts[p].name, repeats.size(),
                    listen::median(repeats), rLow, rHigh, changes.size(), cLow, cHigh);
    }
}

// The tune against everything else: how far each lead note stands above the
// accompaniment in its own third-octave band (from 30 ms after it starts to
// the next note, at most 0.5 s), and where the whole mix sits in the spectrum.
void printTuneAndSpectrum(const Section& s)
{
    const std::vector<Note> notes = s.score.on(kLead);
    const std::vector<double> leads = listen::bandLeads(s.parts.at(kLeadPart)->mono(), s.accompaniment->mono(),
                                                        s.mix->rate, notes, s.score.loopSeconds);
    // Tune notes at or under the highest chord note sounding with them.
    int under = 0;
    for (const Note& n : notes) {
        int highest = -1;
        for (int ch = kChord1; ch <= kChord3; ++ch) {
            int sounding = -1;
            for (const Note& c : s.score.on(ch))
                if (c.time <= n.time) sounding = c.note;
            highest = std::max(highest, sounding);
        }
        under += highest >= 0 && n.note <= highest;
    }
    const Audio& m = *s.mix;
    const std::vector<double> power = listen::spectrum(m.mono(), 0, m.frames());
    std::printf("\ntune: over the accompaniment in its third-octave band by %.1f dB (median), %.1f dB (least); "
                "%d of %zu notes at or under the chords' top voice; mix: spectral centroid %.0f Hz, "
                "%.1f %% of the energy in 180-530 Hz, %.2f %% above 2 kHz\n",
                listen::median(leads), leads.empty() ? 0.0 : *std::min_element(leads.begin(), leads.end()), under,
                notes.size(), listen::centroid(power, m.rate), 100 * listen::bandShare(power, m.rate, 180, 530),
                100 * listen::bandShare(power, m.rate, 2000, 22050));
}

// Title: the notes of the harmony channel (the arpeggio) that sound above the tune.
void printArpeggio(const Section& s)
{
    int above = 0, under = 0, total = 0;
    std::set<std::string> names;
    for (const Note& n : s.score.on(kHarmony)) {
        int lead = -1;
        for (const Note& l : s.score.on(kLead))
            if (l.time <= n.time) lead = l.note;
        names.insert(s.score.nameOf(n.instrument));
        if (lead < 0) continue;
        total++;
        above += n.note > lead;
        under += n.note < lead;
    }
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
    std::printf("\narpeggio: %d of %d notes under the tune sound above it, %d below (%s)\n", above, total,
                under, list.c_str());
}

// What one player makes of one section: its level, its brightness, the
// title tune's lead over the rest, and how the damped rows' ticks stand out.
struct Heard {
    double level = 0;                 // dBFS RMS of the mono sum, once round
    double above2k = 0;               // share of the energy above 2 kHz
    std::vector<double> bands;        // third-octave shares at kBands, dB
    std::vector<double> leads;        // the tune over the rest in its band, dB
    std::vector<double> ticksMix;     // damped rows' ticks in the full mix, dB over their surroundings
    std::vector<double> ticksAlone;   // the same in each damped part heard alone
};

constexpr double kBands[] = {2500, 3150, 4000, 5000, 6300, 8000, 10000};
constexpr int kDampedParts[] = {kLeadPart, kHarmonyPart, kBassPart, kChordsPart};

// The figures of `Heard` from a rendering of the whole mix and of each part
// that damps alone (by index into kParts), over the section's first time round.
Heard measure(const Section& s, const Audio& mix, const std::map<int, const Audio*>& alone)
{
    Heard h;
    const size_t end = std::min(mix.frames(), mix.at(s.score.loopSeconds));
    const std::vector<float> x = mix.mono();
    h.level = listen::decibels(listen::rms(x, 0, end));
    const std::vector<double> power = listen::spectrum(x, 0, end);
    h.above2k = listen::bandShare(power, mix.rate, 2000, 22050);
    for (double centre : kBands) h.bands.push_back(listen::thirdOctave(power, mix.rate, centre));
    h.ticksMix = listen::tickJumps(x, mix.rate, s.score.damps);
    for (const auto& [p, audio] : alone) {
        std::vector<listen::Damp> damps;
        for (const listen::Damp& d : s.score.damps)
            if (kParts[p].channels >> d.channel & 1) damps.push_back(d);
        const std::vector<double> t = listen::tickJumps(audio->mono(), audio->rate, damps);
        h.ticksAlone.insert(h.ticksAlone.end(), t.begin(), t.end());
        if (p != kLeadPart) continue;
        // The players mix linearly: everything but the tune is the mix less the tune.
        const std::vector<float> lead = audio->mono();
        std::vector<float> rest(std::min(lead.size(), x.size()));
        for (size_t i = 0; i < rest.size(); ++i) rest[i] = x[i] - lead[i];
        h.leads = listen::bandLeads(lead, rest, mix.rate, s.score.on(kLead), s.score.loopSeconds);
    }
    return h;
}

// The same section in openmpt123 or xmp: the whole mix and the parts that damp.
std::string hearIn(const players::OtherPlayer& player, const std::vector<char>& file, const Section& s, int subsong,
                   Heard& out)
{
    const players::Scratch scratch(player);
    mikrender::Rendering r;
    if (std::string error = scratch.render(subsong, r, file); !error.empty()) return error;
    const Audio mix(r);
    std::map<int, std::unique_ptr<Audio>> parts;
    std::map<int, const Audio*> alone;
    for (int p : kDampedParts) {
        if (std::string error = scratch.render(subsong, r, file, kParts[p].channels); !error.empty()) return error;
        parts[p] = std::make_unique<Audio>(r);
        alone[p] = parts[p].get();
    }
    out = measure(s, mix, alone);
    return "";
}

void printPlayers(const std::vector<const char*>& names, const std::vector<std::vector<Heard>>& heard)
{
    auto worst = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
    auto over = [](const std::vector<double>& v, double limit) {
        return std::count_if(v.begin(), v.end(), [&](double d) { return d > limit; });
    };
    std::printf("\n## the three players\n\nEach section once round in every player (openmpt123 and xmp as "
                "subsongs 0 and 1); levels of the mono sum.\n\n|");
    for (const char* n : names) std::printf(" | %s", n);
    std::printf(" |\n|---|");
    for (size_t i = 0; i < names.size(); ++i) std::printf("---|");
    std::printf("\n");
    const char* sections[] = {"in play", "title"};
    auto row = [&](const char* what, auto figure) {
        for (int sec = 0; sec < 2; ++sec) {
            std::printf("| %s: %s |", sections[sec], what);
            for (size_t p = 0; p < names.size(); ++p) std::printf(" %s |", figure(heard[sec][p], sec, p).c_str());
            std::printf("\n");
        }
    };
    auto text = [](const char* format, auto... v) {
        char b[96];
        std::snprintf(b, sizeof b, format, v...);
        return std::string(b);
    };
    row("level, dBFS RMS (against libmikmod)", [&](const Heard& h, int sec, size_t) {
        return text("%.1f (%+.1f)", h.level, h.level - heard[sec][0].level);
    });
    row("energy above 2 kHz", [&](const Heard& h, int, size_t) { return text("%.2f %%", 100 * h.above2k); });
    for (size_t b = 0; b < std::size(kBands); ++b) {
        std::printf("| third-octave band at %.0f Hz, share in dB: in play / title (title against in play) |",
                    kBands[b]);
        for (size_t p = 0; p < names.size(); ++p)
            std::printf(" %.1f / %.1f (%+.1f) |", heard[0][p].bands[b], heard[1][p].bands[b],
                        heard[1][p].bands[b] - heard[0][p].bands[b]);
        std::printf("\n");
    }
    row("tune over the rest in its third-octave band, dB (median, least)", [&](const Heard& h, int, size_t) {
        return text("%.1f, %.1f", listen::median(h.leads),
                    h.leads.empty() ? 0.0 : *std::min_element(h.leads.begin(), h.leads.end()));
    });
    row("ticks of damped rows over the 3 ms around them, full mix: worst dB (ticks over 3 dB of all)",
        [&](const Heard& h, int, size_t) {
            return text("%+.1f (%ld of %zu)", worst(h.ticksMix), long(over(h.ticksMix, 3)), h.ticksMix.size());
        });
    row("the same, each damped part alone", [&](const Heard& h, int, size_t) {
        return text("%+.1f (%ld of %zu)", worst(h.ticksAlone), long(over(h.ticksAlone, 3)), h.ticksAlone.size());
    });
}

} // namespace

int analyse(const char* path)
{
    const char* names[] = {"in play", "title"};
    const int positions[] = {kPlayPosition, kTitlePosition};
    mikrender::Rendering probe;   // libmikmod's own word on a file it cannot load
    if (const std::string error = mikrender::render(path, 0, 0.1, probe); !error.empty()) {
        std::fprintf(stderr, "itgen: %s: %s\n", path, error.c_str());
        return 1;
    }
    std::vector<const players::OtherPlayer*> others;
    for (const players::OtherPlayer* p : {&players::kOpenMpt, &players::kXmp})
        if (p->installed()) others.push_back(p);
        else std::fprintf(stderr, "itgen: %s is not installed (scripts/deps.sh installs it): left out\n", p->program);
    std::vector<const char*> playerNames = {"libmikmod"};
    for (const players::OtherPlayer* p : others) playerNames.push_back(p->library);
    const std::vector<char> file = players::readFile(path);
    std::vector<std::vector<Heard>> heard(2);
    for (int i = 0; i < 2; ++i) {
        Section s{names[i], positions[i], {}, {}, {}, {}};
        std::string error = listen::readSection(path, s.position, 44100, s.score);
        if (error.empty()) error = renderInto(path, s, ~uint64_t(0), s.mix);
        if (error.empty()) error = renderInto(path, s, ~uint64_t(1), s.accompaniment);
        for (int p = 0; p < int(std::size(kParts)) && error.empty(); ++p)
            error = renderInto(path, s, kParts[p].channels, s.parts[p]);
        if (!error.empty()) {
            std::fprintf(stderr, "itgen: %s: %s\n", path, error.c_str());
            return 1;
        }
        float peak = 0;
        long clipped = 0;
        for (const std::vector<float>* side : {&s.mix->left, &s.mix->right})
            for (float v : *side) {
                peak = std::max(peak, std::fabs(v));
                clipped += std::fabs(v) >= 32767.0f / 32768.0f;
            }
        std::printf("%s## %s, from song position %d\n\nloops after %.2f s; peak %.1f dBFS, RMS %.1f dBFS, "
                    "%ld samples at full scale\n",
                    i ? "\n" : "", s.name, s.position, s.score.loopSeconds, listen::decibels(peak),
                    listen::decibels(listen::rms(s.mix->mono(), 0, s.mix->frames())), clipped);
        printTuning(s);
        printStereo(s);
        printBands(s);
        printDynamics(s, 16);
        printSteps(s);
        printBells(s);
        printStarts(s);
        printTuneAndSpectrum(s);
        if (s.position == kTitlePosition) {
            printPad(s);
            printArpeggio(s);
        }
        std::map<int, const Audio*> alone;
        for (int p : kDampedParts) alone[p] = s.parts.at(p).get();
        heard[i].push_back(measure(s, *s.mix, alone));
        for (const players::OtherPlayer* p : others) {
            heard[i].emplace_back();
            if (const std::string error = hearIn(*p, file, s, i, heard[i].back()); !error.empty()) {
                std::fprintf(stderr, "itgen: %s: %s\n", path, error.c_str());
                return 1;
            }
        }
    }
    printPlayers(playerNames, heard);
    return 0;
}
