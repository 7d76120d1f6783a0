// The envelopes that damp a note before a repeat of its pitch (damp.h), for
// each sound that rings and note lengths from two rows in play (16 ticks) to
// a whole bar on the title (192), read tick by tick as the players read them.
#include "damp.h"
#include "synth.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An envelope's level in 256ths on each tick up to `last`: the players step
// evenly from node to node, once a tick.
std::vector<double> perTick(const std::vector<EnvelopePoint>& e, int last)
{
    std::vector<double> out;
    for (int tick = 0; tick <= last; ++tick) {
        size_t i = 1;
        while (i < e.size() && e[i].tick <= tick) ++i;
        if (i == e.size()) {
            out.push_back(4.0 * e.back().level);
            continue;
        }
        const EnvelopePoint &a = e[i - 1], &b = e[i];
        out.push_back(4.0 * (a.level + double(b.level - a.level) * (tick - a.tick) / (b.tick - a.tick)));
    }
    return out;
}

constexpr double kTwelfth = 256.0 / 12;
constexpr int kShortest = 16;   // two rows in play: the only length that stops at two elevenths

} // namespace

// Each envelope fits IT's 25 nodes in order, sounds the note's first three
// ticks as the sound's own, never rises, leaves a twelfth or less on the
// repeat's tick (two elevenths on the shortest notes, and a twelfth four
// ticks into the repeat), and no tick takes more than a sixth of the last
// level (the slides before took up to four fifths).
TEST(MusicDamp, FallsGentlyToATwelfthByTheRepeat)
{
    const std::vector<Sample> sounds = makeSamples();
    for (Sound sound : {Sound::kBass, Sound::kCelesta, Sound::kPluck})
        for (int ticks : {16, 24, 32, 48, 64, 96, 128}) {
            const std::vector<EnvelopePoint>& natural = sounds[number(sound) - 1].volume;
            const std::vector<EnvelopePoint> e = dampedEnvelope(natural, ticks);
            const std::string what = std::string(sounds[number(sound) - 1].name) + ", " + std::to_string(ticks) + " ticks";
            ASSERT_LE(e.size(), 25u) << what;
            ASSERT_EQ(e.front().tick, 0) << what;
            for (size_t i = 1; i < e.size(); ++i) {
                EXPECT_LT(e[i - 1].tick, e[i].tick) << what << ", node " << i;
                EXPECT_LE(e[i].level, e[i - 1].level) << what << ", node " << i;
            }
            const std::vector<double> level = perTick(e, ticks + 4), own = perTick(natural, 2);
            for (int tick = 0; tick <= 2; ++tick)   // within the rounding of a node to a whole level
                EXPECT_NEAR(level[tick], own[tick], 2.0) << what << ", tick " << tick;
            EXPECT_LE(level[ticks], ticks > kShortest ? kTwelfth : 256.0 * 2 / 11) << what;
            EXPECT_LE(level[ticks + 4], kTwelfth) << what;
            for (int tick = 1; tick <= ticks; ++tick)
                EXPECT_GE(level[tick], level[tick - 1] * 5 / 6 - 1e-9) << what << ", tick " << tick;
        }
}

// A note that has rung down to a twelfth by the repeat, or a sound with no
// envelope of its own, keeps the envelope it has.
TEST(MusicDamp, LeavesWhatNeedsNoDampingAlone)
{
    const std::vector<EnvelopePoint> celesta = makeSamples()[number(Sound::kCelesta) - 1].volume;
    EXPECT_EQ(dampedEnvelope(celesta, 192), celesta);
    EXPECT_EQ(dampedEnvelope(celesta, 400), celesta);
    EXPECT_TRUE(dampedEnvelope({}, 16).empty());
}
