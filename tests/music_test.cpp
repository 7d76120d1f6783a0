// The music module as the game's copy of libmikmod sees it: loaded with the
// game's arguments, started the game's way at each of its two song
// positions and mixed to a WAV file by the library's disk writer, whole or
// one part at a time; its score read back from the file; the same file in
// other, independent players; and a game run with the music playing.
#include "../tools/itgen/listen.h"
#include "../tools/itgen/players.h"
#include "fake_platform.h"
#include "game/controls.h"
#include "game/session.h"
#include "game/music.h"
#include "game/tick.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

namespace {

const std::string kModule = std::string(SNOWTREK_SOURCE_DIR) + "/data/snowtrek.it";

constexpr int kPlayStart = 0;      // where the game starts play
constexpr int kTitleStart = 10;    // where it plays the story and credits screens
constexpr double kMinimumLoop = 30.0;

// The parts by channel.
constexpr int kLead = 0, kHarmony = 1, kBass = 2, kChord1 = 3, kBells = 6, kDrums = 7;
constexpr uint64_t only(int channel) { return uint64_t(1) << channel; }

listen::Score scoreOf(int position)
{
    listen::Score s;
    EXPECT_EQ(listen::readSection(kModule, position, 44100, s), "");
    return s;
}

mikrender::Rendering rendered(int position, double seconds, uint64_t heard = ~uint64_t(0))
{
    mikrender::Rendering r;
    const std::string error = mikrender::render(kModule, position, seconds, r, heard);
    EXPECT_EQ(error, "");
    return r;
}

double rmsOf(const mikrender::Rendering& r, double from, double to)
{
    const size_t begin = size_t(from * r.rate) * r.channels, end = size_t(to * r.rate) * r.channels;
    return mikrender::levels(r.pcm, begin, std::min(end, r.pcm.size())).rms;
}

} // namespace

TEST(Music, LoadsWithTheGamesArgumentsAndHasBothSongPositions)
{
    const mikrender::Rendering r = rendered(kPlayStart, 0.5);
    EXPECT_GT(r.positions, kTitleStart);
    EXPECT_GE(r.moduleChannels, 1);
    EXPECT_LE(r.moduleChannels, 64);
}

struct SectionCase {
    const char* name;
    int start, lowest, highest;
    // The sounds each part may play, by channel; an empty set: the part rests.
    std::map<int, std::set<std::string>> sounds;
    // Channels whose voices hold through the jump back, at another phase than
    // the first time through: left out where the two are compared sample by sample.
    uint64_t held = 0;
};

void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.name; }

const std::set<std::string> kBellSounds = {"sleigh bells 1", "sleigh bells 2", "sleigh bells 3"};

class MusicSection : public ::testing::TestWithParam<SectionCase> {
protected:
    // The whole section, once round and a few seconds into the next time,
    // rendered once for all of this suite's tests.
    static const mikrender::Rendering& whole(const SectionCase& c)
    {
        static std::map<int, mikrender::Rendering> cache;
        if (!cache.count(c.start)) cache[c.start] = rendered(c.start, scoreOf(c.start).loopSeconds + 4.0);
        return cache[c.start];
    }
};

// Each section runs for half a minute or more, stays in its own positions and
// jumps back to its own start (the title's, after its entry row) exactly one
// score's length later: the bars after the jump are the bars of the first time
// through, sample for sample in step (a missing or extra row would shift them
// by 85 ms or more), and the music goes on.
TEST_P(MusicSection, LoopsSeamlesslyWithinItsOwnPositions)
{
    const SectionCase c = GetParam();
    const listen::Score score = scoreOf(c.start);
    const mikrender::Rendering& r = whole(c);
    ASSERT_GE(score.loopSeconds, kMinimumLoop) << c.name;
    ASSERT_GE(r.loopFrame, 0) << c.name << " never jumps back";
    EXPECT_NEAR(r.loopSeconds(), score.loopSeconds, double(r.framesPerUpdate) / r.rate) << c.name;
    EXPECT_EQ(r.lowestPosition, c.lowest) << c.name;
    EXPECT_LE(r.highestPosition, c.highest) << c.name;

    const listen::Audio a(c.held ? rendered(c.start, score.loopSeconds + 4.0, ~c.held) : r);
    const std::vector<float> x = a.mono();
    // Past the first 0.7 s after where the jump lands (the title's entry row
    // comes before it), where notes from the end of the section still fade.
    const size_t first = a.at(score.loopStart + 0.7), again = a.at(score.loopSeconds + 0.7), n = a.at(2.0);
    double both = 0, one = 0, two = 0;
    for (size_t i = 0; i < n; ++i) {
        both += double(x[first + i]) * x[again + i];
        one += double(x[first + i]) * x[first + i];
        two += double(x[again + i]) * x[again + i];
    }
    EXPECT_GT(both / std::sqrt(one * two), 0.95) << c.name << " does not come round in step";
    EXPECT_GT(listen::rms(x, again, again + n), 0.01) << c.name << " falls silent after its loop";
}

// Not one sample at full scale, and the two sides within 1.5 dB of each other.
TEST_P(MusicSection, FullMixIsUnclippedAndBalanced)
{
    const SectionCase c = GetParam();
    const mikrender::Rendering& r = whole(c);
    EXPECT_EQ(mikrender::levels(r.pcm, 0, r.pcm.size()).clipped, 0) << c.name;
    const listen::Audio a(r);
    EXPECT_LE(std::fabs(listen::balance(a, 0, a.frames())), 1.5) << c.name;
}

// The file's own score: every part plays the sounds written for it (the bass
// once played the kick, pitched down, through a mix-up of two names).
TEST_P(MusicSection, EachPartPlaysTheSoundsWrittenForIt)
{
    const SectionCase c = GetParam();
    const listen::Score score = scoreOf(c.start);
    for (const auto& [channel, allowed] : c.sounds) {
        std::set<std::string> played;
        for (const listen::Note& n : score.on(channel)) played.insert(score.nameOf(n.instrument));
        if (allowed.empty()) {
            EXPECT_TRUE(played.empty()) << c.name << ": channel " << channel << " should rest";
            continue;
        }
        EXPECT_FALSE(played.empty()) << c.name << ": channel " << channel << " is silent";
        for (const std::string& name : played)
            EXPECT_TRUE(allowed.count(name)) << c.name << ": channel " << channel << " plays " << name;
    }
    for (const listen::Note& n : score.notes)
        EXPECT_TRUE(c.sounds.count(n.channel)) << c.name << ": a note on channel " << n.channel;
}

// No part is missing: each one, heard alone, sounds over the 1.5 s after its
// first note (above -55 dBFS; the quietest, the title's bells, gives -47).
TEST_P(MusicSection, EveryPartIsHeardOnItsOwn)
{
    const SectionCase c = GetParam();
    const listen::Score score = scoreOf(c.start);
    for (const auto& [channel, allowed] : c.sounds) {
        const std::vector<listen::Note> notes = score.on(channel);
        if (notes.empty()) continue;
        const double first = notes.front().time;
        const listen::Audio a(rendered(c.start, first + 1.5, only(channel)));
        EXPECT_GT(listen::decibels(listen::rms(a.mono(), a.at(first), a.at(first + 1.5))), -55.0)
            << c.name << ": channel " << channel << " is not heard";
    }
}

// Pitch of every note of one channel heard alone, against its written note.
// A quick repeat of the note before cannot be told from the voice it repeats
// (see listen::steadyPart); it must be no more than one in ten. Returns what
// it heard.
listen::Audio expectInTune(const SectionCase& c, int channel, double cents)
{
    const listen::Score score = scoreOf(c.start);
    listen::Audio a(rendered(c.start, score.loopSeconds, only(channel)));
    const std::vector<float> x = a.mono();
    const std::vector<listen::Note> notes = score.on(channel);
    int measured = 0;
    for (size_t i = 0; i < notes.size(); ++i) {
        const auto [from, to] = listen::steadyPart(notes, i, score.loopSeconds);
        const double want = listen::hertz(notes[i].note);
        const double got = listen::pitchNear(x, a.rate, a.at(from), a.at(to), want);
        if (got == 0) {
            EXPECT_EQ(notes[i].note, notes[i - 1].note) << c.name << " channel " << channel << " note " << i;
            continue;
        }
        measured++;
        EXPECT_NEAR(listen::cents(got, want), 0.0, cents)
            << c.name << " channel " << channel << " note " << i << " at " << notes[i].time << " s";
    }
    EXPECT_GE(measured * 10, int(notes.size()) * 9) << c.name << " channel " << channel;
    return a;
}

// The lead stands in the middle and every note of it is within 3 cents of
// its written pitch.
TEST_P(MusicSection, LeadIsCentredAndInTune)
{
    const SectionCase c = GetParam();
    const listen::Audio a = expectInTune(c, kLead, 3.0);
    EXPECT_LE(std::fabs(listen::balance(a, 0, a.frames())), 0.5) << c.name;
}

// The bass plays its written notes (within 5 cents), and next to nothing of
// it lies below 50 Hz, where small speakers give nothing back.
TEST_P(MusicSection, BassIsAtItsWrittenPitchWithNothingBelow50Hz)
{
    const SectionCase c = GetParam();
    const listen::Audio a = expectInTune(c, kBass, 5.0);
    const std::vector<double> power = listen::spectrum(a.mono(), 0, a.frames());
    EXPECT_LT(listen::bandShare(power, a.rate, 0, 50), 0.01) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    BothSections, MusicSection,
    ::testing::Values(
        SectionCase{"in-play music", kPlayStart, kPlayStart, kTitleStart - 1,
                    {{kLead, {"celesta"}}, {kHarmony, {"celesta"}}, {kBass, {"bass"}}, {kChord1, {"pluck"}},
                     {kChord1 + 1, {"pluck"}}, {kChord1 + 2, {"pluck"}}, {kBells, kBellSounds},
                     {kDrums, {"soft kick", "light snare"}}}},
        SectionCase{"title music", kTitleStart, kTitleStart, 255,
                    {{kLead, {"celesta"}}, {kHarmony, {"pluck"}}, {kBass, {"bass"}}, {kChord1, {"soft pad"}},
                     {kChord1 + 1, {"soft pad"}}, {kChord1 + 2, {"soft pad"}}, {kBells, kBellSounds},
                     {kDrums, {}}},
                    uint64_t(7) << kChord1}),
    [](const auto& info) { return info.param.start ? "Title" : "Play"; });

// A few seconds from each start: sound in every second, and two different
// pieces of music.
TEST(Music, BothSectionsAreAudibleAndDifferent)
{
    constexpr double kSeconds = 8.0;
    const mikrender::Rendering play = rendered(kPlayStart, kSeconds);
    const mikrender::Rendering title = rendered(kTitleStart, kSeconds);
    for (const mikrender::Rendering* r : {&play, &title}) {
        const char* name = r == &play ? "in-play" : "title";
        ASSERT_GE(r->frames(), size_t(kSeconds * r->rate)) << name;
        for (int s = 0; s < int(kSeconds); ++s)
            EXPECT_GT(rmsOf(*r, s, s + 1), 300.0) << name << " is silent in second " << s;
    }
    const size_t n = std::min(play.pcm.size(), title.pcm.size());
    std::vector<int16_t> difference(n);
    for (size_t i = 0; i < n; ++i) difference[i] = int16_t((play.pcm[i] - title.pcm[i]) / 2);
    const double quieter = std::min(rmsOf(play, 0, kSeconds), rmsOf(title, 0, kSeconds));
    EXPECT_GT(mikrender::levels(difference, 0, n).rms, quieter / 4) << "the two sections sound alike";
}

namespace {

using players::kOpenMpt;
using players::kXmp;
using players::OtherPlayer;

} // namespace

// libopenmpt loads the file without a warning and plays each tune (its two
// subsongs) for as long as libmikmod plays it before the jump back, within 1 %.
TEST(Music, ASecondPlayerLoadsItWithoutWarningsAndPlaysEachTuneAsLong)
{
    ASSERT_TRUE(kOpenMpt.installed()) << "openmpt123 is missing: run scripts/deps.sh";
    const players::Scratch openmpt(kOpenMpt);
    const std::vector<char> file = players::readFile(kModule);
    ASSERT_EQ(openmpt.run("--info", file), "");
    EXPECT_EQ(openmpt.output("out.txt").find("Warnings"), std::string::npos) << openmpt.output("out.txt");
    const int starts[] = {kPlayStart, kTitleStart};
    for (int subsong = 0; subsong < 2; ++subsong) {
        mikrender::Rendering theirs;
        ASSERT_EQ(openmpt.render(subsong, theirs, file), "") << "subsong " << subsong;
        const double ours = scoreOf(starts[subsong]).loopSeconds;
        EXPECT_NEAR(double(theirs.frames()) / theirs.rate, ours, ours / 100) << "subsong " << subsong;
    }
}

// A note repeating the pitch still sounding under it starts within 1 dB of
// its written volume (listen::startLevels), in libmikmod, libopenmpt and xmp
// alike: the old voice is damped first, not left at its level and another
// phase to cancel the new one (libmikmod gave -7.0 to +1.9 dB, and "Jin-gle"
// 4.6 dB under the downbeat). Lead and harmony, each heard alone; in the other players the
// other channels are silenced by their volume in the file's header. Without
// xmp the test checks the other two and is skipped.
TEST(Music, RepeatedNotesStartAtTheirWrittenLevelInEveryPlayer)
{
    ASSERT_TRUE(kOpenMpt.installed()) << "openmpt123 is missing: run scripts/deps.sh";
    const bool withXmp = kXmp.installed();
    std::vector<const OtherPlayer*> others = {&kOpenMpt};
    if (withXmp) others.push_back(&kXmp);
    const std::vector<char> file = players::readFile(kModule);
    const int starts[] = {kPlayStart, kTitleStart};
    for (int subsong = 0; subsong < 2; ++subsong) {
        const listen::Score score = scoreOf(starts[subsong]);
        size_t heard = 0;   // repeats in every player
        for (int channel : {kLead, kHarmony}) {
            std::vector<std::pair<const char*, listen::Audio>> heardIn;
            heardIn.emplace_back("libmikmod", rendered(starts[subsong], score.loopSeconds, only(channel)));
            for (const OtherPlayer* other : others) {
                mikrender::Rendering theirs;
                ASSERT_EQ(players::Scratch(*other).render(subsong, theirs, file, only(channel)), "");
                heardIn.emplace_back(other->library, theirs);
            }
            for (const auto& [player, audio] : heardIn) {
                std::vector<double> repeats, changes;
                listen::startLevels(audio.mono(), audio.rate, score.on(channel), repeats, changes);
                heard += repeats.size();
                for (size_t i = 0; i < repeats.size(); ++i)
                    EXPECT_NEAR(repeats[i], 0.0, 1.0)
                        << player << " subsong " << subsong << " channel " << channel << " repeat " << i;
            }
        }
        EXPECT_GE(heard, 8u) << "subsong " << subsong << " repeats no pitch: this shows nothing";
    }
    if (!withXmp) GTEST_SKIP() << "xmp is missing: libmikmod and libopenmpt were checked, xmp was not (run scripts/deps.sh)";
}

// The title tune stands above its accompaniment: every note higher than the
// pad's top voice and leading its own third-octave band by 15 dB or more
// (the tune an octave lower led by 7.7 dB, median, and sat under the pad's
// top voice on 47 notes of 68); the whole mix as bright as the in-play music
// (spectral centroids within 100 Hz; they were 284 and 445 Hz).
TEST(Music, TitleTuneStandsAboveItsAccompaniment)
{
    const listen::Score score = scoreOf(kTitleStart);
    const std::vector<listen::Note> tune = score.on(kLead);
    for (const listen::Note& n : tune)
        for (int ch = kChord1; ch < kChord1 + 3; ++ch) {
            int sounding = -1;
            for (const listen::Note& c : score.on(ch))
                if (c.time <= n.time) sounding = c.note;
            EXPECT_GT(n.note, sounding) << "tune note at " << n.time << " s, pad voice " << ch;
        }
    const listen::Audio lead(rendered(kTitleStart, score.loopSeconds, only(kLead)));
    const listen::Audio rest(rendered(kTitleStart, score.loopSeconds, ~only(kLead)));
    const std::vector<double> leads = listen::bandLeads(lead.mono(), rest.mono(), lead.rate, tune, score.loopSeconds);
    ASSERT_EQ(leads.size(), tune.size());
    for (size_t i = 0; i < leads.size(); ++i) EXPECT_GE(leads[i], 15.0) << "tune note " << i << " at " << tune[i].time << " s";

    double centroids[2];
    for (int start : {kPlayStart, kTitleStart}) {
        const listen::Audio mix(rendered(start, scoreOf(start).loopSeconds));
        centroids[start == kTitleStart] = listen::centroid(listen::spectrum(mix.mono(), 0, mix.frames()), mix.rate);
    }
    EXPECT_NEAR(centroids[1], centroids[0], 100.0);
}

// The title's pad: the entry row starts all three voices when the game jumps
// in, and from then on a voice starts only where its note changes, going
// round the loop too (it restarted all three over the same fading chord,
// two of them dipping 5-6 dB for 0.3 s). Heard alone, the pad holds its level
// through the jump back within 1 dB.
TEST(Music, TitlePadStartsAVoiceOnlyWhereItsNoteChanges)
{
    const listen::Score score = scoreOf(kTitleStart);
    std::map<int, int> sounding;
    int starts = 0;
    for (int round = 0; round < 2; ++round)
        for (const listen::Note& n : score.notes) {
            if (n.channel < kChord1 || n.channel >= kChord1 + 3 || (round && n.time < score.loopStart)) continue;
            if (!round && n.time == 0) starts++;
            EXPECT_FALSE(sounding.count(n.channel) && sounding[n.channel] == n.note)
                << "voice " << n.channel << " starts its note again at " << n.time << " s, round " << round;
            sounding[n.channel] = n.note;
        }
    EXPECT_EQ(starts, 3);

    const listen::Audio pad(rendered(kTitleStart, score.loopSeconds + 1.0, uint64_t(7) << kChord1));
    const std::vector<float> x = pad.mono();
    const double before = listen::rms(x, pad.at(score.loopSeconds - 0.25), pad.at(score.loopSeconds - 0.05));
    for (double t = score.loopSeconds; t < score.loopSeconds + 0.5; t += 0.02)
        EXPECT_GT(listen::decibels(listen::rms(x, pad.at(t), pad.at(t + 0.02)) / before), -1.0) << "at the seam + " << t - score.loopSeconds << " s";
}

namespace {

// What each player makes of one section's full mix, once round: libmikmod
// as the game starts it, the others as a subsong.
struct Heard {
    const char* player;
    listen::Audio mix;
};

std::vector<Heard> inEveryPlayer(int start, const listen::Score& score)
{
    std::vector<Heard> out;
    out.push_back({"libmikmod", listen::Audio(rendered(start, score.loopSeconds))});
    const std::vector<char> file = players::readFile(kModule);
    for (const OtherPlayer* other : {&kOpenMpt, &kXmp}) {
        if (!other->installed()) continue;
        mikrender::Rendering theirs;
        EXPECT_EQ(players::Scratch(*other).render(start == kTitleStart, theirs, file), "") << other->program;
        out.push_back({other->library, listen::Audio(theirs)});
    }
    return out;
}

double levelOf(const listen::Audio& a, double seconds)
{
    return listen::decibels(listen::rms(a.mono(), 0, std::min(a.frames(), a.at(seconds))));
}

} // namespace

// The three players play each section at one level, within 1 dB of each
// other (libopenmpt alone reads the header's mixing volume, and at 48 it
// played 2.5 dB under the others).
TEST(Music, EveryPlayerPlaysItAtOneLevel)
{
    for (int start : {kPlayStart, kTitleStart}) {
        const listen::Score score = scoreOf(start);
        const std::vector<Heard> heard = inEveryPlayer(start, score);
        EXPECT_EQ(heard.size(), 3u) << "openmpt123 or xmp is missing: run scripts/deps.sh";
        for (const Heard& h : heard)
            EXPECT_NEAR(levelOf(h.mix, score.loopSeconds), levelOf(heard[0].mix, score.loopSeconds), 1.0)
                << h.player << ", section at " << start;
    }
}

// Damping a note before a repeat steps its volume on ticks; libmikmod and
// xmp do not ramp the steps. Where a step shows (listen::tickJumps: the
// largest sample-to-sample jump at a tick over the largest in the 3 ms
// around), it stands out by no more than 3 dB at any tick of a note before
// a repeat, in any player (the slides of the module before: 38 of 4830 in
// play in libmikmod, by up to 12.8 dB, 6 in xmp, by up to 5.7). And none of
// the rows slides by D0F or DF0, which libmikmod reads differently from the
// others.
TEST(Music, DampedNotesStepGentlyInEveryPlayer)
{
    for (int start : {kPlayStart, kTitleStart}) {
        const listen::Score score = scoreOf(start);
        ASSERT_GE(score.damps.size(), 5u) << "hardly any damping: this shows nothing";
        for (const listen::Damp& d : score.damps) EXPECT_TRUE(d.param != 0x0F && d.param != 0xF0) << "row " << d.row;
        const std::vector<Heard> heard = inEveryPlayer(start, score);
        EXPECT_EQ(heard.size(), 3u) << "openmpt123 or xmp is missing: run scripts/deps.sh";
        for (const Heard& h : heard) {
            const std::vector<double> ticks = listen::tickJumps(h.mix.mono(), h.mix.rate, score.damps);
            const auto over = std::count_if(ticks.begin(), ticks.end(), [](double t) { return t > 3.0; });
            EXPECT_EQ(over, 0) << h.player << (start ? " title" : " in play") << ", worst "
                               << *std::max_element(ticks.begin(), ticks.end()) << " dB of " << ticks.size();
        }
    }
}

// The bass never repeats a note, going round too (its second note over a
// chord is the third where the next chord starts on the fifth): a repeat
// would have to be damped first, and every step of that damping clicks in
// libmikmod.
TEST(Music, BassNeverRepeatsANote)
{
    for (int start : {kPlayStart, kTitleStart}) {
        const listen::Score score = scoreOf(start);
        std::vector<listen::Note> bass = score.on(kBass);
        ASSERT_GE(bass.size(), 2u);
        const auto again = std::find_if(bass.begin(), bass.end(), [&](const listen::Note& n) { return n.time >= score.loopStart; });
        ASSERT_NE(again, bass.end());
        bass.push_back(*again);
        for (size_t i = 1; i < bass.size(); ++i)
            EXPECT_NE(bass[i].note, bass[i - 1].note) << "section at " << start << ", bass note " << i << " at " << bass[i].time << " s";
        for (const listen::Damp& d : score.damps) EXPECT_NE(d.channel, kBass) << "row " << d.row;
    }
}

// The title as bright as the in-play music in every player: at least 0.5 %
// of its energy above 2 kHz (0.15 % against 0.77 % before) and each
// third-octave band from 2.5 to 10 kHz, as a share of the whole, within 3 dB
// of the same band in play (6-9 dB under before).
TEST(Music, TitleIsAsBrightAsThePlayMusic)
{
    const listen::Score play = scoreOf(kPlayStart), title = scoreOf(kTitleStart);
    const std::vector<Heard> inPlay = inEveryPlayer(kPlayStart, play), onTitle = inEveryPlayer(kTitleStart, title);
    ASSERT_EQ(inPlay.size(), onTitle.size());
    for (size_t p = 0; p < inPlay.size(); ++p) {
        auto power = [](const listen::Audio& a, double seconds) {
            return listen::spectrum(a.mono(), 0, std::min(a.frames(), a.at(seconds)));
        };
        const std::vector<double> a = power(inPlay[p].mix, play.loopSeconds), b = power(onTitle[p].mix, title.loopSeconds);
        EXPECT_GE(listen::bandShare(b, onTitle[p].mix.rate, 2000, 22050), 0.005) << inPlay[p].player;
        for (double centre : {2500.0, 3150.0, 4000.0, 5000.0, 6300.0, 8000.0, 10000.0})
            EXPECT_NEAR(listen::thirdOctave(b, onTitle[p].mix.rate, centre), listen::thirdOctave(a, inPlay[p].mix.rate, centre), 3.0)
                << inPlay[p].player << ", band at " << centre << " Hz";
    }
}

// Going round, the title plays the carol again without its four-bar intro
// (9.6 s of every 48 s without the tune): the jump back lands where the tune
// comes in, and no stretch without a tune note lasts a bar (2.4 s), across
// the jump too.
TEST(Music, TitleLoopsPastItsIntro)
{
    const listen::Score score = scoreOf(kTitleStart);
    const std::vector<listen::Note> tune = score.on(kLead);
    ASSERT_FALSE(tune.empty());
    const auto first = std::find_if(tune.begin(), tune.end(), [&](const listen::Note& n) { return n.time >= score.loopStart; });
    ASSERT_NE(first, tune.end());
    EXPECT_NEAR(first->time, score.loopStart, 1e-9) << "the jump back lands before the tune";
    double longest = score.loopSeconds - tune.back().time + (first->time - score.loopStart);
    for (auto n = first + 1; n != tune.end(); ++n) longest = std::max(longest, n->time - (n - 1)->time);
    EXPECT_LT(longest, 2.4);
}

namespace {

// What a game run leaves to show which random numbers it drew: every
// present as it falls, the chatter and the score, folded tick by tick.
uint64_t fold(uint64_t h, int64_t v) { return (h ^ uint64_t(v)) * 1099511628211u; }

uint64_t playScriptedGame(bool withMusic)
{
    startHeadlessGame();
    joystick = fakeJoystick();
    Session g;
    mikrender::Player player;
    if (withMusic) {
        EXPECT_EQ(player.open(kModule), "");
        musicModule = player.module;
        platform.musicUpdate = realPlatform.musicUpdate;
        platform.musicActive = realPlatform.musicActive;
        platform.musicStart = realPlatform.musicStart;
        platform.musicStop = realPlatform.musicStop;
        platform.musicSetPosition = realPlatform.musicSetPosition;
        musicStart();
    }
    uint64_t h = 14695981039346656037u;
    for (int pass = 0; pass < 1200; ++pass) {
        FakePlatform::buttons[13] = pass == 30 || pass == 46;            // B: story, credits, play
        FakePlatform::buttons[2] = (pass / 40) % 2 == 0 && pass > 60;    // steer left and right
        FakePlatform::buttons[6] = (pass / 40) % 2 == 1 && pass > 60;
        FakePlatform::now += 50;
        runFrame(g, FakePlatform::now);
        handleInput(g);
        for (const Present& p : g.presents)
            for (int64_t v : {int64_t(p.x), int64_t(p.y), int64_t(p.pitch), int64_t(p.yaw), int64_t(p.vx)})
                h = fold(h, v);
        h = fold(fold(fold(h, g.messageIndex), g.score), g.misses);
    }
    h = fold(h, g.random.next());
    if (withMusic) {
        player.close();
        std::remove(player.wav.c_str());
    }
    FakePlatform::uninstall();
    return h;
}

} // namespace

// The game draws from its own generator, so libmikmod, which calls the C
// library's random() on every note of an instrument, cannot move it: a game
// with the music mixed between its ticks drops the very presents of a game
// without (run in a child process from the same starting state).
TEST(Music, MixingBetweenTicksLeavesTheGamesRandomSequenceAlone)
{
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        const uint64_t without = playScriptedGame(false);
        _exit(write(pipeEnds[1], &without, sizeof without) == sizeof without ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::srand(1);
    const int firstDraw = std::rand();
    std::srand(1);
    const uint64_t with = playScriptedGame(true);
    const int drawAfter = std::rand();
    uint64_t without = 0;
    const bool received = read(pipeEnds[0], &without, sizeof without) == sizeof without;
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(received && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the game without music: received " << received << ", status " << status;
    EXPECT_NE(drawAfter, firstDraw) << "libmikmod drew no random numbers: this run shows nothing";
    EXPECT_EQ(with, without);
}
