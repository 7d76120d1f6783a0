// Our arrangement of two traditional carols, written out as note data.
// In play: Jingle Bells (J. Pierpont, 1857) with bells on every eighth, an
// oom-pah bass and plucked chords. On the title screens: Deck the Halls
// (traditional Welsh) on celesta over a soft pad, at a walking pace.
#include "song.h"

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

constexpr int kPlaySpeed = 4, kPlayTempo = 118;     // about 177 beats a minute
constexpr int kTitleSpeed = 6, kTitleTempo = 100;   // 100 beats a minute
constexpr int kPlayBars = 40, kTitleBars = 20;

enum Channel { kLead, kHarmony, kBass, kChord1, kChord2, kChord3, kBellChannel, kDrums };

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

struct Section {
    Pattern grid;
    explicit Section(int bars) : grid(bars * kRowsPerBar) {}

    void put(int row, int ch, int note, uint8_t sample, int volume)
    {
        Cell& c = grid.at(row, ch);
        c.note = int16_t(note);
        c.sample = sample;
        c.volume = int8_t(volume);
    }

    void melody(int ch, int bar, std::string_view text, uint8_t sample, int volume, int transpose)
    {
        for (const Event& e : parseLine(text))
            if (e.name != "r") put(bar * kRowsPerBar + e.row, ch, noteNumber(e.name) + transpose, sample, volume);
    }

    // Every lead note from `bar` on gets a diatonic third below it.
    void harmony(int bar, int bars, int volume)
    {
        for (int row = bar * kRowsPerBar; row < (bar + bars) * kRowsPerBar; ++row) {
            const Cell& lead = grid.at(row, kLead);
            if (lead.note >= 0) put(row, kHarmony, thirdBelow(lead.note), lead.sample, volume);
        }
    }

    // Oom-pah: the bass on beats one and three (root, then fifth unless the
    // chord has just changed), plucked chords on beats two and four.
    void oomPah(int bar, std::string_view text)
    {
        for (const Event& e : parseLine(text)) {
            const Chord& c = chordNamed(e.name);
            const std::array<int, 3> v = voicing(c);
            for (int r = e.row; r < e.row + e.rows; r += kRowsPerBeat) {
                const int row = bar * kRowsPerBar + r;
                if ((r / kRowsPerBeat) % 2 == 0) {
                    put(row, kBass, bassNote(r == e.row ? c.root : (c.root + 7) % 12), kBass, 56);
                } else {
                    for (int i = 0; i < 3; ++i) put(row, kChord1 + i, v[i], kPluck, 26);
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
            if (e.rows != kRowsPerBar || grid.at(first, kLead).note < 0) continue;
            bool held = true;
            for (int r = 1; r < kRowsPerBar; ++r) held = held && grid.at(first + r, kLead).note < 0;
            if (!held) continue;
            const std::array<int, 3> v = voicing(chordNamed(e.name));
            const int falling[] = {v[2] + 12, v[1] + 12, v[0] + 12, v[2]};
            for (int i = 0; i < 4; ++i) put(first + 8 + 2 * i, kHarmony, falling[i], kCelesta, volume);
        }
    }

    // Held pad chords (changing only on half bars, so the slow attack can
    // bloom), the bass on each chord and a quiet celesta arpeggio on the beats.
    void sustained(int bar, std::string_view text)
    {
        static constexpr int kArpeggio[] = {0, 1, 2, 1};
        for (const Event& e : parseLine(text)) {
            const Chord& c = chordNamed(e.name);
            const std::array<int, 3> v = voicing(c);
            const int row = bar * kRowsPerBar + e.row;
            if (e.rows >= 2 * kRowsPerBeat)
                for (int i = 0; i < 3; ++i) put(row, kChord1 + i, v[i], kPad, 18);
            put(row, kBass, bassNote(c.root), kBass, 44);
            if (e.rows == kRowsPerBar) put(row + 8, kBass, bassNote((c.root + 7) % 12), kBass, 36);
            for (int r = 0; r < e.rows; r += kRowsPerBeat)
                put(row + r, kHarmony, v[kArpeggio[(e.row + r) / kRowsPerBeat % 4]] + 12, kCelesta, 16);
        }
    }

    // Loop control: the section sets its own speed and tempo on its first
    // row (the game jumps straight into either one) and jumps back to its
    // own start from its last row.
    void frame(int speed, int tempo, int firstPosition)
    {
        Cell& s = grid.at(0, kBellChannel);
        s.command = kSetSpeed;
        s.param = uint8_t(speed);
        Cell& t = grid.at(0, kDrums);
        t.command = kSetTempo;
        t.param = uint8_t(tempo);
        Cell& j = grid.at(grid.rows - 1, kDrums);
        j.command = kJumpToOrder;
        j.param = uint8_t(firstPosition);
    }

    void appendTo(Module& m) const
    {
        for (int first = 0; first < grid.rows; first += kPatternRows) {
            Pattern p(kPatternRows);
            std::copy(grid.cells.begin() + first * kChannels,
                      grid.cells.begin() + (first + kPatternRows) * kChannels, p.cells.begin());
            m.orders.push_back(uint8_t(m.patterns.size()));
            m.patterns.push_back(std::move(p));
        }
    }
};

Section jingleBells()
{
    Section s(kPlayBars);
    constexpr int kIntro = 0, kVerse = 4, kChorus = 20, kTag = 36;
    s.melody(kLead, kIntro,
             "G5/2 E5/2 G5/2 E5/2 G5/4 r/4 | A5/2 F5/2 A5/2 F5/2 A5/4 r/4 | "
             "B5/2 G5/2 F5/2 D5/2 G5/4 r/4 | C6/4 G5/4 E5/4 r/4 |",
             kCelesta, 44, 0);
    s.melody(kLead, kVerse,
             "G4/4 E5/4 D5/4 C5/4 | G4/12 G4/2 G4/2 | G4/4 E5/4 D5/4 C5/4 | A4/16 | "
             "A4/4 F5/4 E5/4 D5/4 | B4/16 | G5/4 G5/4 F5/4 D5/4 | E5/16 | "
             "G4/4 E5/4 D5/4 C5/4 | G4/16 | G4/4 E5/4 D5/4 C5/4 | A4/12 A4/4 | "
             "A4/4 F5/4 E5/4 D5/4 | G5/4 G5/4 G5/4 G5/4 | A5/4 G5/4 F5/4 D5/4 | C5/8 r/8 |",
             kCelesta, 50, 12);
    constexpr std::string_view kChorusTune =
        "E5/4 E5/4 E5/8 | E5/4 E5/4 E5/8 | E5/4 G5/4 C5/6 D5/2 | E5/16 | "
        "F5/4 F5/4 F5/6 F5/2 | F5/4 E5/4 E5/4 E5/2 E5/2 | E5/4 D5/4 D5/4 E5/4 | D5/8 G5/8 | "
        "E5/4 E5/4 E5/8 | E5/4 E5/4 E5/8 | E5/4 G5/4 C5/6 D5/2 | E5/16 | ";
    constexpr std::string_view kOneHorseOpenSleigh =
        "F5/4 F5/4 F5/6 F5/2 | F5/4 E5/4 E5/4 E5/2 E5/2 | G5/4 G5/4 F5/4 D5/4 | ";
    s.melody(kLead, kChorus, std::string(kChorusTune) + std::string(kOneHorseOpenSleigh) + "C5/16 |",
             kCelesta, 50, 12);
    s.melody(kLead, kTag, std::string(kOneHorseOpenSleigh) + "C5/4 G4/4 C5/4 r/4 |", kCelesta, 50, 12);
    s.harmony(kChorus, kPlayBars - kChorus, 28);

    constexpr std::string_view kVerseChords =
        "C/16 | C/16 | C/16 | F/16 | F/16 | G/16 | G7/16 | C/16 | "
        "C/16 | C/16 | C/16 | F/16 | F/16 | G/16 | G7/16 | C/16 |";
    constexpr std::string_view kChorusChords =
        "C/16 | C/16 | C/16 | C/16 | F/16 | C/16 | D7/16 | G7/16 | "
        "C/16 | C/16 | C/16 | C/16 | F/16 | C/16 | G7/16 | C/16 |";
    s.oomPah(kIntro, "C/16 | F/16 | G7/16 | C/16 |");
    s.oomPah(kVerse, kVerseChords);
    s.oomPah(kChorus, kChorusChords);
    s.oomPah(kTag, "F/16 | C/16 | G7/16 | C/16 |");
    s.fills(kVerse, kVerseChords, 24);
    s.fills(kChorus, kChorusChords, 24);

    for (int row = 0; row < s.grid.rows; row += 2)
        s.put(row, kBellChannel, 60, kBells, row % kRowsPerBeat ? 30 : 46);
    for (int row = 0; row < s.grid.rows; row += kRowsPerBeat) {
        const bool backbeat = (row / kRowsPerBeat) % 2;
        s.put(row, kDrums, 60, backbeat ? kSnare : kKick, backbeat ? 28 : 52);
    }
    // A rising snare roll over the second half of each part's last bar.
    for (int bar : {kVerse - 1, kChorus - 1, kTag - 1})
        for (int r = 8, volume = 18; r < kRowsPerBar; r += 2, volume += 5)
            s.put(bar * kRowsPerBar + r, kDrums, 60, kSnare, volume);
    s.frame(kPlaySpeed, kPlayTempo, kPlayPosition);
    return s;
}

Section deckTheHalls()
{
    Section s(kTitleBars);
    constexpr int kIntro = 0, kTune = 4;
    constexpr std::string_view kDeckTheHalls =
        "G5/6 F5/2 E5/4 D5/4 | C5/4 D5/4 E5/4 C5/4 | D5/2 E5/2 F5/2 D5/2 E5/6 D5/2 | C5/4 B4/4 C5/8 | ";
    constexpr std::string_view kCadence = "C/16 | C/16 | G7/8 C/8 | C/4 G7/4 C/8 | ";
    s.melody(kLead, kTune,
             std::string(kDeckTheHalls) + std::string(kDeckTheHalls) +
             "D5/6 E5/2 F5/4 D5/4 | E5/6 F5/2 G5/4 D5/4 | E5/2 F#5/2 G5/4 A5/2 B5/2 C6/4 | B5/4 A5/4 G5/8 | "
             "G5/6 F5/2 E5/4 D5/4 | C5/4 D5/4 E5/4 C5/4 | A5/2 A5/2 A5/2 A5/2 G5/6 F5/2 | E5/4 D5/4 C5/8 |",
             kCelesta, 48, 0);
    s.sustained(kIntro, "C/16 | F/16 | G7/16 | C/16 |");
    s.sustained(kTune, std::string(kCadence) + std::string(kCadence) +
                           "Dm/16 | C/8 G/8 | Em/8 D7/8 | G/16 | C/16 | C/16 | F/8 G7/8 | C/4 G7/4 C/8 |");
    for (int row = 0; row < s.grid.rows; row += 2 * kRowsPerBar)
        s.put(row, kBellChannel, 60, kBells, 28);
    s.frame(kTitleSpeed, kTitleTempo, kTitlePosition);
    return s;
}

} // namespace

SectionTiming playTiming()
{
    return {"in play", kPlayPosition, kPlayBars * kRowsPerBar / kPatternRows, kPlayBars * kRowsPerBar,
            kPlaySpeed, kPlayTempo};
}

SectionTiming titleTiming()
{
    return {"title", kTitlePosition, kTitleBars * kRowsPerBar / kPatternRows, kTitleBars * kRowsPerBar,
            kTitleSpeed, kTitleTempo};
}

Module buildSong()
{
    Module m;
    m.name = "Snowtrek";
    m.initialSpeed = kPlaySpeed;
    m.initialTempo = kPlayTempo;
    // lead, harmony, bass, three chord voices, bells, drums
    constexpr uint8_t kPan[kChannels] = {32, 40, 32, 20, 32, 44, 46, 30};
    std::copy(std::begin(kPan), std::end(kPan), m.channelPan);
    m.samples = makeSamples();
    jingleBells().appendTo(m);
    if (int(m.orders.size()) != kTitlePosition) {
        std::fprintf(stderr, "itgen: the in-play music must fill positions 0 to %d\n", kTitlePosition - 1);
        std::exit(1);
    }
    deckTheHalls().appendTo(m);
    return m;
}
