// The pixel loops in both their forms, the blocks the desktop runs and the plain
// loops the handheld runs, whichever this machine uses: every length around the
// block sizes (and a negative one, which writes nothing), both word alignments,
// and nothing written outside the run.
#include "gfx/pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr uint16_t key = 0xF81F, guard = 0x5A5A;
constexpr int lengths = 40;  // around the blocks of eight and the unrolled words

// A buffer with room either side of the run, which starts at an even or odd pixel.
struct Row {
    std::vector<uint16_t> px = std::vector<uint16_t>(lengths + 8, guard);
    uint16_t* at(int offset) { return px.data() + 2 + offset; }
};

std::vector<uint16_t> randomPixels(std::mt19937& random) {
    // Keys in runs and alone, as in the layers and the snow.
    std::vector<uint16_t> px(lengths + 8);
    for (auto& p : px) p = random() % 3 == 0 ? key : uint16_t(random());
    for (int k = 0; k < 4; k++) std::fill_n(px.begin() + random() % lengths, random() % 10, key);
    return px;
}

// Copies with and without the key, over every length and both alignments of
// either end.
template <bool blocks, bool keyed>
void checkRun() {
    std::mt19937 random(7);
    for (int n = -1; n <= lengths; n++)
        for (int outOffset : {0, 1})
            for (int inOffset : {0, 1}) {
                const std::vector<uint16_t> in = randomPixels(random);
                Row out, expected;
                for (size_t k = 0; k < out.px.size(); k++) out.px[k] = expected.px[k] = uint16_t(random());
                for (int j = 0; j < n; j++)
                    if (!keyed || in[inOffset + j] != key) expected.at(outOffset)[j] = in[inOffset + j];
                if (keyed)
                    keyedRun<blocks>(out.at(outOffset), in.data() + inOffset, n, key);
                else
                    copyRun<blocks>(out.at(outOffset), in.data() + inOffset, n);
                ASSERT_EQ(out.px, expected.px) << "blocks " << blocks << ", keyed " << keyed << ", n " << n
                                               << ", offsets " << outOffset << " " << inOffset;
            }
}

template <bool blocks>
void checkFillRun() {
    for (int n = -1; n <= lengths; n++)
        for (int offset : {0, 1}) {
            Row out, expected;
            std::fill_n(expected.at(offset), std::max(n, 0), uint16_t(0xC618));
            fillRun<blocks>(out.at(offset), n, 0xC618);
            ASSERT_EQ(out.px, expected.px) << "blocks " << blocks << ", n " << n << ", offset " << offset;
        }
}

template <bool blocks>
void checkFour() {
    const uint16_t in[] = {0x1234, 0x0700, 0x07C0, 0xFFFF, 0x0001};
    for (int offset : {0, 1}) {
        // The four may come in any order, but each exactly once.
        const uint64_t four = fourPixels<blocks>(in + offset);
        std::array<uint16_t, 4> quarters{}, wanted{};
        for (int k = 0; k < 4; k++) quarters[k] = uint16_t(four >> 16 * k), wanted[k] = in[offset + k];
        std::sort(quarters.begin(), quarters.end());
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(quarters, wanted) << "blocks " << blocks << ", offset " << offset;

        Row out, expected;
        std::copy_n(in + offset, 4, expected.at(offset));
        copyFour<blocks>(out.at(offset), in + offset);
        EXPECT_EQ(out.px, expected.px) << "blocks " << blocks << ", offset " << offset;
    }
}

// Averages: every pair of values of one channel (the others random) against
// the plain halving of their sum, and four at once in both forms as four alone.
template <bool blocks>
void checkAverage() {
    std::mt19937 random(11);
    struct Channel { int shift, bits; } channels[] = {{11, 5}, {5, 6}, {0, 5}};
    for (const Channel& c : channels)
        for (int a = 0; a < 1 << c.bits; a++)
            for (int b = 0; b < 1 << c.bits; b++) {
                const uint16_t others = uint16_t(random()) & ~uint16_t(((1 << c.bits) - 1) << c.shift);
                const uint16_t p = uint16_t(others | a << c.shift), q = uint16_t(others | b << c.shift);
                ASSERT_EQ(averagePixel(p, q) >> c.shift & ((1 << c.bits) - 1), (a + b) / 2) << c.shift;
            }
    for (int round = 0; round < 1000; round++)
        for (int offset : {0, 1}) {
            Row out, expected;
            uint16_t in[5];
            for (uint16_t& p : in) p = uint16_t(random());
            for (int k = 0; k < 4; k++) out.at(offset)[k] = expected.at(offset)[k] = uint16_t(random());
            for (int k = 0; k < 4; k++) expected.at(offset)[k] = averagePixel(expected.at(offset)[k], in[offset + k]);
            averageFour<blocks>(out.at(offset), in + offset);
            ASSERT_EQ(out.px, expected.px) << "blocks " << blocks << ", offset " << offset;
        }
}

TEST(Pixels, AveragesHalveEachChannelAndTouchNoOtherPixel) {
    checkAverage<true>();
    checkAverage<false>();
}

TEST(Pixels, RunsCopyEveryPixelKeyedRunsAllButTheKey) {
    checkRun<true, false>();
    checkRun<false, false>();
    checkRun<true, true>();
    checkRun<false, true>();
}

TEST(Pixels, FillRunsSetEveryPixelOfTheRunAndNoOther) {
    checkFillRun<true>();
    checkFillRun<false>();
}

TEST(Pixels, FourPixelsAreReadAndCopiedWhole) {
    checkFour<true>();
    checkFour<false>();
}

}  // namespace
