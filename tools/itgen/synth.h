// The module's instruments, synthesised in integer arithmetic only, so that
// every build on every machine writes the very same bytes.
#pragma once

#include <cstdint>
#include <vector>

struct Sample {
    const char* name;           // what a tracker shows in its sample list
    std::vector<int16_t> pcm;   // signed 16-bit mono
    uint32_t c5Speed;           // playback rate of the note C-5
    uint32_t loopBegin = 0;     // loop is [loopBegin, loopEnd); loopEnd 0 = one-shot
    uint32_t loopEnd = 0;
};

// Tonal samples hold whole cycles of 64 samples, so C-5 sounds middle C
// at this rate and every loop joins without a click.
constexpr uint32_t kToneCycle = 64;
constexpr uint32_t kToneRate = 16744;        // 261.63 Hz x 64
constexpr uint32_t kNoiseRate = 22050;       // percussion

// Sample numbers as the patterns use them (IT counts from 1).
enum SampleId : uint8_t { kBells = 1, kKick, kSnare, kBass, kCelesta, kPad, kPluck };

// All seven, in SampleId order.
std::vector<Sample> makeSamples();
