// Our arrangement of two traditional carols, written out as note data.
// In play: Jingle Bells (J. Pierpont, 1857) on celesta with an oom-pah bass,
// plucked chords and sleigh bells; a quiet verse, a chorus that opens up. On
// the title screens: Deck the Halls (traditional Welsh) on celesta over a
// soft pad and a harp, at a walking pace.
#include "song.h"

#include "damp.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr int kRowsPerBeat = 4;
constexpr int kRowsPerBar = 16;
constexpr int kPatternRows = 64;

// Eight and twelve ticks a row: libmikmod steps a volume once a tick with no
// ramp, and the more ticks a fall has, the smaller each step (at speed 4 and
// 6 the rows were as long, the ticks twice as long). The instruments'
// envelopes count ticks of this length (10.6 ms in play, 12.5 on the title).
constexpr int kPlaySpeed = 8, kPlayTempo = 236;      // about 177 beats a minute
constexpr int kTitleSpeed = 12, kTitleTempo = 200;   // 100 beats a minute
constexpr int kPlayBars = 40, kTitleBars = 20;
// Where the title's tune comes in, after its four-bar intro; going round, the
// carol starts again there, the intro heard once, when the game jumps in.
constexpr int kTitleLoopBar = 4;

// The parts, then the two channels that carry the song's own commands.
enum class Channel : uint8_t { kLead, kHarmony, kBass, kChord1, kChord2, kChord3, kBells, kDrums, kSpeed, kTempo };
constexpr int kParts = 8;

constexpr int index(Channel c) { return int(c); }
constexpr Channel chordVoice(int i) { return Channel(index(Channel::kChord1) + i); }

// Where each part stands, as Xxx pans: the lead, bass and drums in the
// middle, the chord voices spread evenly, the answers a little right and
// the bells a little left so the two sides weigh the same.
constexpr uint8_t kPan[kParts] = {128, 152, 128, 88, 128, 168, 104, 128};

[[noreturn]] void scoreError(const char* what, std::string_view text)
{
    std::fprintf(stderr, "itgen: %s in score line \"%.*s\"\n", what, int(text.size()), text.data());
    std::exit(1);
}

// "C5", "F#4", "Bb3" in IT numbering, where C-5 is middle C.
int noteNumber(std::string_view s)
{
    static constexpr int kLetter[] = {9, 11, 0, 2, 4, 5, 7};   // A B C D E F G
    if (s.size() < 2 || s[0] < 'A' || s[0] > 'G') scoreError("bad note name", s);
    int pc = kLetter[s[0] - 'A'];
    size_t i = 1;
    if (s[i] == '#') { ++pc; ++i; }
    else if (s[i] == 'b') { --pc; ++i; }
    if (i + 1 != s.size() || s[i] < '0' || s[i] > '9') scoreError("bad note name", s);
    return (s[i] - '0') * 12 + pc;
}

struct Event {
    std::string_view name;   // a note, a chord or "r" (rest)
    int row, rows;
};

// "E5/4 E5/4 E5/8 |": names with lengths in rows; every bar fills 16 rows
// exactly, which catches a miscounted note before it shifts the whole tune.
std::vector<Event> parseLine(std::string_view text)
{
    std::vector<Event> out;
    int row = 0, barStart = 0;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') { ++i; continue; }
        const size_t end = std::min(text.find(' ', i), text.size());
        const std::string_view tok = text.substr(i, end - i);
        i = end;
        if (tok == "|") {
            if (row - barStart != kRowsPerBar) scoreError("a bar that is not 16 rows long", text);
            barStart = row;
            continue;
        }
        const size_t slash = tok.find('/');
        int rows = 0;
        if (slash == std::string_view::npos ||
            std::from_chars(tok.data() + slash + 1, tok.data() + tok.size(), rows).ptr != tok.data() + tok.size() ||
            rows <= 0)
            scoreError("a token without a length", text);
        out.push_back({tok.substr(0, slash), row, rows});
        row += rows;
    }
    if (row != barStart) scoreError("an unfinished bar", text);
    return out;
}

struct Chord {
    std::string_view name;
    int root;
    int tones[3];   // pitch classes
};

constexpr Chord kChords[] = {
    {"C", 0, {0, 4, 7}},   {"F", 5, {5, 9, 0}},  {"G", 7, {7, 11, 2}}, {"G7", 7, {7, 11, 5}},
    {"D7", 2, {2, 6, 0}},  {"Dm", 2, {2, 5, 9}}, {"Em", 4, {4, 7, 11}},
};

const Chord& chordNamed(std::string_view name)
{
    for (const Chord& c : kChords)
        if (c.name == name) return c;
    scoreError("an unknown chord", name);
}

// Bass between F-3 and E-4: low enough to carry, high enough for a small speaker.
int bassNote(int pc) { return pc <= 4 ? 48 + pc : 36 + pc; }

// The bass's second note over a chord: its fifth, or its third where the next
// chord's root is that fifth, so the bass never repeats a note (a repeat
// would have to be damped, and libmikmod clicks on every step of a fall).
int halfwayBass(const Chord& c, const Chord* next)
{
    const int fifth = (c.root + 7) % 12;
    return bassNote(next && next->root == fifth ? c.tones[1] : fifth);
}

// The chord of the event after `i` in `events`, if the line has one.
const Chord* nextChord(const std::vector<Event>& events, size_t i)
{
    return i + 1 < events.size() ? &chordNamed(events[i + 1].name) : nullptr;
}

// Close voicing between G-4 and F#5, lowest tone first.
std::array<int, 3> voicing(const Chord& c)
{
    std::array<int, 3> v{};
    for (int i = 0; i < 3; ++i) v[i] = 55 + (c.tones[i] + 5) % 12;
    std::sort(v.begin(), v.end());
    return v;
}

// Third below within C major (F# counts as F), for the chorus harmony.
int thirdBelow(int note)
{
    static constexpr int kDegreeOf[] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
    static constexpr int kScale[] = {0, 2, 4, 5, 7, 9, 11};
    const int octave = note / 12, degree = kDegreeOf[note % 12] - 2;
    return degree < 0 ? (octave - 1) * 12 + kScale[degree + 7] : octave * 12 + kScale[degree];
}

// Accents within a bar: the downbeat leans, beat three a little, the notes
// between the beats give way.
int accent(int row)
{
    const int inBar = row % kRowsPerBar;
    if (inBar == 0) return 6;
    if (inBar == kRowsPerBar / 2) return 3;
    return inBar % kRowsPerBeat ? -3 : 0;
}

// How loud each part plays in one stretch of a tune, as volume-column values.
struct Dynamics {
    int lead, harmony, bass, chords, bells, drums;
};

// The sound an instrument plays: its own, or the one its variant plays.
Sound soundOf(const Module& m, uint8_t instrument)
{
    return instrument > m.samples.size() ? m.variants[instrument - m.samples.size() - 1].sound : Sound(instrument);
}

// The instrument that plays `sound` under the volume envelope `volume`: the
// sound's own, a variant made before, or a new one.
uint8_t variant(Module& m, Sound sound, std::vector<EnvelopePoint> volume)
{
    if (volume == m.samples[number(sound) - 1].volume) return number(sound);
    size_t i = 0;
    while (i < m.variants.size() && (m.variants[i].sound != sound || m.variants[i].volume != volume)) ++i;
    if (i == m.variants.size()) m.variants.push_back({sound, std::move(volume)});
    return uint8_t(m.samples.size() + i + 1);
}

struct Section {
    Pattern grid;
    // A row played only when the game jumps in, before the first bar, for
    // what must start then but not each time round (the title's pad); none
    // if it has no rows. The jump back lands after it.
    Pattern entry{0};
    explicit Section(int bars) : grid(bars * kRowsPerBar) {}

    void put(int row, Channel ch, int note, Sound sound, int volume)
    {
        Cell& c = grid.at(row, index(ch));
        c.note = int16_t(note);
        c.instrument = number(sound);
        c.volume = int8_t(std::clamp(volume, 0, 64));
    }
    const Cell& at(int row, Channel ch) const { return grid.at(row, index(ch)); }

    // The lead note sounding at `row` (the last one started), or -1.
    int leadAt(int row) const
    {
        for (int r = row; r >= 0; --r)
            if (at(r, Channel::kLead).note >= 0) return at(r, Channel::kLead).note;
        return -1;
    }

    void melody(Channel ch, int bar, std::string_view text, Sound sound, int volume, int transpose)
    {
        for (const Event& e : parseLine(text)) {
            const int row = bar * kRowsPerBar + e.row;
            if (e.name != "r") put(row, ch, noteNumber(e.name) + transpose, sound, volume + accent(row));
        }
    }

    // Every lead note from `bar` on gets a diatonic third below it.
    void harmony(int bar, int bars, int volume)
    {
        for (int row = bar * kRowsPerBar; row < (bar + bars) * kRowsPerBar; ++row) {
            const Cell& lead = at(row, Channel::kLead);
            if (lead.note >= 0)
                put(row, Channel::kHarmony, thirdBelow(lead.note), Sound::kCelesta, volume + accent(row));
        }
    }

    // Oom-pah: the bass on beats one and three (root, then fifth unless the
    // chord has just changed; see halfwayBass), plucked chords on beats two
    // and four.
    void oomPah(int bar, std::string_view text, const Dynamics& d)
    {
        const std::vector<Event> events = parseLine(text);
        for (size_t i = 0; i < events.size(); ++i) {
            const Event& e = events[i];
            const Chord& c = chordNamed(e.name);
            const std::array<int, 3> v = voicing(c);
            for (int r = e.row; r < e.row + e.rows; r += kRowsPerBeat) {
                const int row = bar * kRowsPerBar + r;
                if ((r / kRowsPerBeat) % 2 == 0) {
                    put(row, Channel::kBass, r == e.row ? bassNote(c.root) : halfwayBass(c, nextChord(events, i)),
                        Sound::kBass, d.bass + accent(row));
                } else {
                    for (int voice = 0; voice < 3; ++voice) put(row, chordVoice(voice), v[voice], Sound::kPluck, d.chords);
                }
            }
        }
    }

    // Where the lead holds one note for a whole bar, the second celesta
    // answers with the chord falling in eighths over the bar's second half.
    void fills(int bar, std::string_view text, int volume)
    {
        for (const Event& e : parseLine(text)) {
            const int first = bar * kRowsPerBar + e.row;
            if (e.rows != kRowsPerBar || at(first, Channel::kLead).note < 0) continue;
            bool held = true;
            for (int r = 1; r < kRowsPerBar; ++r) held = held && at(first + r, Channel::kLead).note < 0;
            if (!held) continue;
            const std::array<int, 3> v = voicing(chordNamed(e.name));
            const int falling[] = {v[2] + 12, v[1] + 12, v[0] + 12, v[2]};
            for (int i = 0; i < 4; ++i)
                put(first + 8 + 2 * i, Channel::kHarmony, falling[i], Sound::kCelesta, volume - i);
        }
    }

    // What the title's pad voices sound, and how loud.
    struct Pad {
        std::array<int, 3> notes;
        int volume;
    };

    // The title's accompaniment: the pad holds each chord, a voice starting
    // again only where its note changes (a held voice takes a new level
    // without starting again); the bass on each chord (and its fifth halfway
    // through a whole bar) unless the next chord starts on that note; a harp
    // on the beats, below the tune. `after` is the chord the line leads into.
    void sustained(int bar, std::string_view text, const Dynamics& d, Pad& pad, const Chord* after = nullptr)
    {
        static constexpr int kArpeggio[] = {0, 1, 2, 1};
        const std::vector<Event> events = parseLine(text);
        for (size_t i = 0; i < events.size(); ++i) {
            const Event& e = events[i];
            const Chord& c = chordNamed(e.name);
            const std::array<int, 3> v = voicing(c);
            const int row = bar * kRowsPerBar + e.row;
            for (int voice = 0; voice < 3; ++voice) {
                if (v[voice] != pad.notes[voice]) put(row, chordVoice(voice), v[voice], Sound::kPad, d.chords);
                else if (d.chords != pad.volume) grid.at(row, index(chordVoice(voice))).volume = int8_t(d.chords);
            }
            pad = {v, d.chords};
            // The bass does not repeat a note either: where the next chord
            // starts on the note it would play, it leaves the one before
            // ringing (a third here would sound a harmonic of it in the
            // tune's own band).
            const Chord* next = i + 1 < events.size() ? nextChord(events, i) : after;
            auto startsNext = [&](int pc) { return next && next->root == pc; };
            if (e.rows == kRowsPerBar || !startsNext(c.root))
                put(row, Channel::kBass, bassNote(c.root), Sound::kBass, d.bass + accent(row));
            if (e.rows == kRowsPerBar && !startsNext((c.root + 7) % 12))
                put(row + 8, Channel::kBass, bassNote((c.root + 7) % 12), Sound::kBass, d.bass - 4);
            for (int r = 0; r < e.rows; r += kRowsPerBeat) {
                // The pattern's tone, or the highest chord tone under the tune.
                const int lead = leadAt(row + r);
                int note = v[kArpeggio[(e.row + r) / kRowsPerBeat % 4]];
                for (int i = 2; i >= 0 && lead >= 0 && note >= lead; --i) note = v[i];
                if (lead < 0 || note < lead)
                    put(row + r, Channel::kHarmony, note, Sound::kPluck, d.harmony + accent(row + r));
            }
        }
    }

    // A note repeating the pitch still sounding under it would start at
    // another phase and partly cancel it (libmikmod gave repeats -9.9 to
    // +3.2 dB), so the note before a repeat plays under an envelope of its
    // own that falls to a twelfth by then (damp.h), and what is left fades
    // under the repeat (the instrument's new-note action). Across the loop
    // too, where the first note after the jump back repeats the section's
    // last.
    void dampRepeats(int speed, int loopRow, Module& m)
    {
        for (int ch = 0; ch < kParts; ++ch) {
            std::vector<int> rows;
            for (int r = 0; r < grid.rows; ++r)
                if (grid.at(r, ch).note >= 0) rows.push_back(r);
            const auto again = std::lower_bound(rows.begin(), rows.end(), loopRow);
            for (size_t i = 0; i < rows.size(); ++i) {
                const bool last = i + 1 == rows.size();
                if (last && again == rows.end()) continue;
                const int next = last ? *again : rows[i + 1];
                Cell& note = grid.at(rows[i], ch);
                const Cell& repeat = grid.at(next, ch);
                const Sound sound = soundOf(m, note.instrument);
                if (note.note != repeat.note || sound != soundOf(m, repeat.instrument) ||
                    m.samples[number(sound) - 1].duplicate != Duplicate::kSameNote)
                    continue;
                const int ticks = (last ? grid.rows - rows[i] + next - loopRow : next - rows[i]) * speed;
                note.instrument = variant(m, sound, dampedEnvelope(m.samples[number(sound) - 1].volume, ticks));
            }
        }
    }

    // Loop control and the stereo picture: the section sets its own speed,
    // tempo and every part's pan on its first row (the game jumps straight
    // into either section, and libmikmod would otherwise pan by its own
    // left-right pattern), and jumps back from its last row to `loopRow`, the
    // start of a pattern. An entry row lasts one tick and sets the same.
    void frame(int speed, int tempo, int firstPosition, int loopRow)
    {
        auto command = [](Pattern& p, int row, Channel ch, uint8_t effect, uint8_t param) {
            Cell& c = p.at(row, index(ch));
            c.command = effect;
            c.param = param;
        };
        for (Pattern* p : {&entry, &grid}) {
            if (!p->rows) continue;
            command(*p, 0, Channel::kSpeed, kSetSpeed, uint8_t(p == &entry ? 1 : speed));
            command(*p, 0, Channel::kTempo, kSetTempo, uint8_t(tempo));
            for (int part = 0; part < kParts; ++part) command(*p, 0, Channel(part), kSetPan, kPan[part]);
        }
        command(grid, grid.rows - 1, Channel::kSpeed, kJumpToOrder,
                uint8_t(firstPosition + (entry.rows ? 1 : 0) + loopRow / kPatternRows));
    }

    void appendTo(Module& m) const
    {
        if (entry.rows) {
            m.orders.push_back(uint8_t(m.patterns.size()));
            m.patterns.push_back(entry);
        }
        for (int first = 0; first < grid.rows; first += kPatternRows) {
            Pattern p(kPatternRows);
            std::copy(grid.cells.begin() + first * kChannels,
                      grid.cells.begin() + (first + kPatternRows) * kChannels, p.cells.begin());
            m.orders.push_back(uint8_t(m.patterns.size()));
            m.patterns.push_back(std::move(p));
        }
    }
};

// Bells take turns between the three shakes.
Sound bellShake(int hit) { return Sound(number(Sound::kBellsA) + hit % 3); }

Section jingleBells(Module& m)
{
    Section s(kPlayBars);
    constexpr int kIntro = 0, kVerse = 4, kChorus = 20, kTag = 36;
    // The verse holds back; the chorus opens up with the harmony, a shake of
    // the bells on every beat and a firmer beat.
    constexpr Dynamics kQuiet{44, 24, 44, 20, 22, 36};
    constexpr Dynamics kSoft{36, 20, 38, 16, 20, 30};
    constexpr Dynamics kFull{54, 32, 52, 28, 28, 46};
    struct Part { int bar, bars; const Dynamics& d; bool everyBeat; };
    const Part parts[] = {{kIntro, 4, kQuiet, false}, {kVerse, 16, kSoft, false},
                          {kChorus, 16, kFull, true}, {kTag, 4, kFull, true}};

    s.melody(Channel::kLead, kIntro,
             "G5/2 E5/2 G5/2 E5/2 G5/4 r/4 | A5/2 F5/2 A5/2 F5/2 A5/4 r/4 | "
             "B5/2 G5/2 F5/2 D5/2 G5/4 r/4 | C6/4 G5/4 E5/4 r/4 |",
             Sound::kCelesta, kQuiet.lead, 0);
    s.melody(Channel::kLead, kVerse,
             "G4/4 E5/4 D5/4 C5/4 | G4/12 G4/2 G4/2 | G4/4 E5/4 D5/4 C5/4 | A4/16 | "
             "A4/4 F5/4 E5/4 D5/4 | B4/16 | G5/4 G5/4 F5/4 D5/4 | E5/16 | "
             "G4/4 E5/4 D5/4 C5/4 | G4/16 | G4/4 E5/4 D5/4 C5/4 | A4/12 A4/4 | "
             "A4/4 F5/4 E5/4 D5/4 | G5/4 G5/4 G5/4 G5/4 | A5/4 G5/4 F5/4 D5/4 | C5/8 r/8 |",
             Sound::kCelesta, kSoft.lead, 12);
    constexpr std::string_view kChorusTune =
        "E5/4 E5/4 E5/8 | E5/4 E5/4 E5/8 | E5/4 G5/4 C5/6 D5/2 | E5/16 | "
        "F5/4 F5/4 F5/6 F5/2 | F5/4 E5/4 E5/4 E5/2 E5/2 | E5/4 D5/4 D5/4 E5/4 | D5/8 G5/8 | "
        "E5/4 E5/4 E5/8 | E5/4 E5/4 E5/8 | E5/4 G5/4 C5/6 D5/2 | E5/16 | ";
    constexpr std::string_view kOneHorseOpenSleigh =
        "F5/4 F5/4 F5/6 F5/2 | F5/4 E5/4 E5/4 E5/2 E5/2 | G5/4 G5/4 F5/4 D5/4 | ";
    s.melody(Channel::kLead, kChorus, std::string(kChorusTune) + std::string(kOneHorseOpenSleigh) + "C5/16 |",
             Sound::kCelesta, kFull.lead, 12);
    s.melody(Channel::kLead, kTag, std::string(kOneHorseOpenSleigh) + "C5/4 G4/4 C5/4 r/4 |", Sound::kCelesta,
             kFull.lead, 12);
    s.harmony(kChorus, kPlayBars - kChorus, kFull.harmony);

    constexpr std::string_view kVerseChords =
        "C/16 | C/16 | C/16 | F/16 | F/16 | G/16 | G7/16 | C/16 | "
        "C/16 | C/16 | C/16 | F/16 | F/16 | G/16 | G7/16 | C/16 |";
    constexpr std::string_view kChorusChords =
        "C/16 | C/16 | C/16 | C/16 | F/16 | C/16 | D7/16 | G7/16 | "
        "C/16 | C/16 | C/16 | C/16 | F/16 | C/16 | G7/16 | C/16 |";
    s.oomPah(kIntro, "C/16 | F/16 | G7/16 | C/16 |", kQuiet);
    s.oomPah(kVerse, kVerseChords, kSoft);
    s.oomPah(kChorus, kChorusChords, kFull);
    s.oomPah(kTag, "F/16 | C/16 | G7/16 | C/16 |", kFull);
    s.fills(kVerse, kVerseChords, kSoft.harmony);
    s.fills(kChorus, kChorusChords, kFull.harmony);

    // Bells on beats two and four, on every beat once the chorus opens; a
    // soft kick and a light snare under them.
    int hit = 0;
    for (const Part& p : parts)
        for (int row = p.bar * kRowsPerBar; row < (p.bar + p.bars) * kRowsPerBar; row += kRowsPerBeat) {
            const bool backbeat = (row / kRowsPerBeat) % 2;
            if (backbeat || p.everyBeat)
                s.put(row, Channel::kBells, 60, bellShake(hit++), p.d.bells + (backbeat ? 0 : -4));
            s.put(row, Channel::kDrums, 60, backbeat ? Sound::kSnare : Sound::kKick,
                  backbeat ? p.d.drums - 16 : p.d.drums + accent(row));
        }
    // A rising snare roll over the second half of each part's last bar.
    for (int bar : {kVerse - 1, kChorus - 1, kTag - 1})
        for (int r = 8, volume = 16; r < kRowsPerBar; r += 2, volume += 4)
            s.put(bar * kRowsPerBar + r, Channel::kDrums, 60, Sound::kSnare, volume);
    s.dampRepeats(kPlaySpeed, 0, m);
    s.frame(kPlaySpeed, kPlayTempo, kPlayPosition, 0);
    return s;
}

Section deckTheHalls(Module& m)
{
    Section s(kTitleBars);
    constexpr int kIntro = 0, kTune = kTitleLoopBar;
    // Quiet verses, a lift through the rising phrase, the last line full.
    // The bells as bright as in play (the shake on beat three lighter).
    constexpr Dynamics kIntroLevel{0, 20, 38, 16, 38, 0};
    constexpr Dynamics kVerse{46, 20, 40, 12, 38, 0};
    constexpr Dynamics kRise{52, 24, 44, 12, 38, 0};
    constexpr Dynamics kLast{56, 24, 46, 12, 38, 0};
    constexpr std::string_view kDeckTheHalls =
        "G5/6 F5/2 E5/4 D5/4 | C5/4 D5/4 E5/4 C5/4 | D5/2 E5/2 F5/2 D5/2 E5/6 D5/2 | C5/4 B4/4 C5/8 | ";
    // The tune an octave above where it is written, as in play: clear of the
    // pad and the harp, which stay where they were, so it leads its own band.
    constexpr int kUp = 12;
    s.melody(Channel::kLead, kTune, std::string(kDeckTheHalls) + std::string(kDeckTheHalls), Sound::kCelesta,
             kVerse.lead, kUp);
    s.melody(Channel::kLead, kTune + 8,
             "D5/6 E5/2 F5/4 D5/4 | E5/6 F5/2 G5/4 D5/4 | E5/2 F#5/2 G5/4 A5/2 B5/2 C6/4 | B5/4 A5/4 G5/8 |",
             Sound::kCelesta, kRise.lead, kUp);
    s.melody(Channel::kLead, kTune + 12,
             "G5/6 F5/2 E5/4 D5/4 | C5/4 D5/4 E5/4 C5/4 | A5/2 A5/2 A5/2 A5/2 G5/6 F5/2 | E5/4 D5/4 C5/8 |",
             Sound::kCelesta, kLast.lead, kUp);
    constexpr std::string_view kCadence = "C/16 | C/16 | G7/8 C/8 | C/4 G7/4 C/8 | ";
    // The carol ends on the chord the intro starts with: going round, the
    // pad holds it. The entry row starts it when the game jumps in.
    const std::array<int, 3> first = voicing(chordNamed("C"));
    Section::Pad pad{first, kLast.chords};
    s.sustained(kIntro, "C/16 | F/16 | G7/16 | C/16 |", kIntroLevel, pad);
    s.sustained(kTune, std::string(kCadence) + std::string(kCadence), kVerse, pad);
    s.sustained(kTune + 8, "Dm/16 | C/8 G/8 | Em/8 D7/8 | G/16 |", kRise, pad);
    // Going round, the last line leads into the tune's first chord.
    s.sustained(kTune + 12, "C/16 | C/16 | F/8 G7/8 | C/4 G7/4 C/8 |", kLast, pad, &chordNamed("C"));
    if (pad.notes != first) scoreError("the title must end on its first chord", "C");
    s.entry = Pattern(1);
    for (int i = 0; i < 3; ++i) {
        Cell& c = s.entry.at(0, index(chordVoice(i)));
        c.note = int16_t(first[i]);
        c.instrument = number(Sound::kPad);
        c.volume = int8_t(kIntroLevel.chords);
    }
    // A shake every two bars in the intro; once the tune is in, one on every
    // downbeat and a lighter one on beat three: the sparkle above the tune.
    for (int bar = 0, hit = 0; bar < kTitleBars; ++bar) {
        if (bar < kTune && bar % 2) continue;
        s.put(bar * kRowsPerBar, Channel::kBells, 60, bellShake(hit++), kVerse.bells);
        if (bar >= kTune) s.put(bar * kRowsPerBar + 8, Channel::kBells, 60, bellShake(hit++), kVerse.bells - 8);
    }
    static_assert(kTune * kRowsPerBar % kPatternRows == 0, "the jump back lands on a pattern's first row");
    s.dampRepeats(kTitleSpeed, kTune * kRowsPerBar, m);
    s.frame(kTitleSpeed, kTitleTempo, kTitlePosition, kTune * kRowsPerBar);
    return s;
}

} // namespace

SectionTiming playTiming()
{
    return {"in play", kPlayPosition, kPlayBars * kRowsPerBar / kPatternRows, kPlayBars * kRowsPerBar,
            kPlaySpeed, kPlayTempo, 0};
}

SectionTiming titleTiming()
{
    // The entry row takes a position of its own.
    return {"title", kTitlePosition, kTitleBars * kRowsPerBar / kPatternRows + 1, kTitleBars * kRowsPerBar,
            kTitleSpeed, kTitleTempo, kTitleLoopBar * kRowsPerBar};
}

Module buildSong()
{
    Module m;
    m.name = "Snowtrek";
    m.initialSpeed = kPlaySpeed;
    m.initialTempo = kPlayTempo;
    // Every part meets on the downbeats: this keeps their sum 3 dB clear of full scale.
    m.globalVolume = 96;
    // The header's pans (0..64) for players that read them; the first row
    // of each section sets the same ones for every player.
    for (int ch = 0; ch < kChannels; ++ch) m.channelPan[ch] = ch < kParts ? uint8_t(kPan[ch] / 4) : 32;
    m.samples = makeSamples();
    jingleBells(m).appendTo(m);
    if (int(m.orders.size()) != kTitlePosition) {
        std::fprintf(stderr, "itgen: the in-play music must fill positions 0 to %d\n", kTitlePosition - 1);
        std::exit(1);
    }
    deckTheHalls(m).appendTo(m);
    return m;
}
