// The module's sounds, synthesised in integer arithmetic only, so that
// every build on every machine writes the very same bytes.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// What becomes of a note still sounding when the next one starts on its channel.
enum class NewNote : uint8_t { kCut = 0, kContinue = 1, kOff = 2, kFade = 3 };

// Whether a new note looks for a voice of the same instrument on its channel
// still sounding the same note (IT's duplicate check), and what it does to it.
enum class Duplicate : uint8_t { kOff = 0, kSameNote = 1 };
enum class DuplicateAction : uint8_t { kCut = 0, kOff = 1, kFade = 2 };

// How a sample is kept in the file: 16-bit, packed without loss (IT 2.15);
// 16-bit as it is; or 8-bit, each value then a multiple of 256.
enum class Storage : uint8_t { kPacked, kPlain, kBytes };

struct EnvelopePoint {
    uint16_t tick;
    uint8_t level;               // 0..64

    bool operator==(const EnvelopePoint&) const = default;
};

// A sample and how its instrument plays it: each sound is one instrument
// over the whole keyboard (the damped notes' variants, itfile.h, share it).
struct Sample {
    const char* name;            // what a tracker shows in its lists
    std::vector<int16_t> pcm;    // signed 16-bit mono
    uint32_t c5Speed;            // playback rate of the note C-5
    uint32_t loopBegin = 0;      // loop is [loopBegin, loopEnd); loopEnd 0 = one-shot
    uint32_t loopEnd = 0;
    NewNote newNote = NewNote::kContinue;
    Duplicate duplicate = Duplicate::kOff;
    DuplicateAction duplicateAction = DuplicateAction::kCut;
    uint16_t fadeout = 0;        // of 1024 per tick, once the note fades
    std::vector<EnvelopePoint> volume;   // empty: no volume envelope
    Storage storage = Storage::kPacked;

    Sample(const char* n, std::vector<int16_t> p, uint32_t rate) : name(n), pcm(std::move(p)), c5Speed(rate) {}
};

// Tonal samples hold whole cycles of 512 samples, so C-5 sounds middle C at
// this rate and every loop joins without a click. libmikmod plays a sample
// without interpolating: below the mixer's rate it holds each sample, which
// leaves images of every partial at multiples of the sample's rate, folded
// back into the band about 1/512 (-54 dB) under it; above, it skips samples,
// which jitters the wave by under a 512th of a cycle. With fewer samples a
// cycle both stand out as faint whistles high in the band.
constexpr uint32_t kToneCycle = 512;
constexpr uint32_t kToneRate = 133952;       // 261.63 Hz x 512
// Percussion plays at C-5 at the mixer's own rate: one sample per sample out,
// nothing to interpolate and no images above the sound.
constexpr uint32_t kNoiseRate = 44100;

// Instrument and sample numbers as the patterns use them (IT counts from 1).
enum class Sound : uint8_t { kBellsA = 1, kBellsB, kBellsC, kKick, kSnare, kBass, kCelesta, kPad, kPluck };
constexpr int kSoundCount = 9;

constexpr uint8_t number(Sound s) { return uint8_t(s); }

// All of them, in Sound order.
std::vector<Sample> makeSamples();
