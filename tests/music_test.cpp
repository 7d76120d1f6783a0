// The music module as the game's copy of libmikmod sees it: loaded with the
// game's arguments, started the game's way at each of its two song
// positions, and mixed to a WAV file by the library's disk writer.
#include "../tools/itgen/mikrender.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const std::string kModule = std::string(SNOWTREK_SOURCE_DIR) + "/data/snowtrek.it";

constexpr int kPlayStart = 0;      // where the game starts play
constexpr int kTitleStart = 10;    // where it plays the story and credits screens
constexpr double kMinimumLoop = 30.0;

mikrender::Rendering rendered(int position, double seconds)
{
    mikrender::Rendering r;
    const std::string error = mikrender::render(kModule, position, seconds, r);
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

// Each section runs for half a minute or more, jumps back to its own first
// position, never strays into the other section, and keeps playing after the
// jump (a jump to a wrong or missing position would end the song in silence).
struct SectionCase {
    const char* name;
    int start, lowest, highest;
};

void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.name; }

class MusicSection : public ::testing::TestWithParam<SectionCase> {};

TEST_P(MusicSection, LoopsBackToItsOwnStartAfterHalfAMinute)
{
    const SectionCase c = GetParam();
    const mikrender::Rendering r = rendered(c.start, 90.0);
    ASSERT_GE(r.loopFrame, 0) << c.name << " never jumps back";
    EXPECT_GE(r.loopSeconds(), kMinimumLoop) << c.name;
    EXPECT_EQ(r.lowestPosition, c.lowest) << c.name;
    EXPECT_LE(r.highestPosition, c.highest) << c.name;
    const double loop = r.loopSeconds();
    EXPECT_GT(rmsOf(r, loop + 1.0, loop + 4.0), 300.0) << c.name << " falls silent after its loop";
}

INSTANTIATE_TEST_SUITE_P(BothSections, MusicSection,
                         ::testing::Values(SectionCase{"in-play music", kPlayStart, kPlayStart, kTitleStart - 1},
                                           SectionCase{"title music", kTitleStart, kTitleStart, 255}),
                         [](const auto& info) { return info.param.start ? "Title" : "Play"; });

// A few seconds from each start: sound in every second, no run of full-scale
// samples, and two different pieces of music.
TEST(Music, BothSectionsAreAudibleUnclippedAndDifferent)
{
    constexpr double kSeconds = 8.0;
    const mikrender::Rendering play = rendered(kPlayStart, kSeconds);
    const mikrender::Rendering title = rendered(kTitleStart, kSeconds);
    for (const mikrender::Rendering* r : {&play, &title}) {
        const char* name = r == &play ? "in-play" : "title";
        ASSERT_GE(r->frames(), size_t(kSeconds * r->rate)) << name;
        for (int s = 0; s < int(kSeconds); ++s)
            EXPECT_GT(rmsOf(*r, s, s + 1), 300.0) << name << " is silent in second " << s;
        EXPECT_LE(mikrender::levels(r->pcm, 0, r->pcm.size()).clipped, 4) << name << " clips";
    }
    const size_t n = std::min(play.pcm.size(), title.pcm.size());
    std::vector<int16_t> difference(n);
    for (size_t i = 0; i < n; ++i) difference[i] = int16_t((play.pcm[i] - title.pcm[i]) / 2);
    const double quieter = std::min(rmsOf(play, 0, kSeconds), rmsOf(title, 0, kSeconds));
    EXPECT_GT(mikrender::levels(difference, 0, n).rms, quieter / 4) << "the two sections sound alike";
}

// libmikmod draws on the C library's random numbers only for random
// waveforms and swings; the module must use none, or the music would shift
// the game's own rand() sequence.
TEST(Music, PlayingLeavesTheCLibrarysRandomSequenceAlone)
{
    std::srand(12345);
    const int untouched = std::rand();
    std::srand(12345);
    rendered(kPlayStart, 60.0);
    rendered(kTitleStart, 50.0);
    EXPECT_EQ(std::rand(), untouched);
}
