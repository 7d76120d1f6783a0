// An Impulse Tracker module in instrument mode, and its writer.
#pragma once

#include "synth.h"

#include <cstdint>
#include <string>
#include <vector>

// Eight parts and two channels that carry only the song's own commands
// (speed, tempo, the jump back), so every part's first row is free for its pan.
constexpr int kChannels = 10;

// IT effect letters as numbers: A = 1 ... Z = 26.
constexpr uint8_t kSetSpeed = 1;      // Axx
constexpr uint8_t kJumpToOrder = 2;   // Bxx
constexpr uint8_t kSetTempo = 20;     // Txx
constexpr uint8_t kSetPan = 24;       // Xxx, 0 (left) .. 128 (centre) .. 255 (right)

struct Cell {
    int16_t note = -1;        // -1 none, 0..119 (C-0..B-9)
    uint8_t instrument = 0;   // 0 none, else 1-based
    int8_t volume = -1;       // -1 none, else 0..64
    uint8_t command = 0;      // 0 none
    uint8_t param = 0;

    bool empty() const { return note < 0 && !instrument && volume < 0 && !command; }
};

struct Pattern {
    int rows;
    std::vector<Cell> cells;  // rows x kChannels, row-major

    explicit Pattern(int r) : rows(r), cells(size_t(r) * kChannels) {}
    Cell& at(int row, int channel) { return cells[size_t(row) * kChannels + channel]; }
    const Cell& at(int row, int channel) const { return cells[size_t(row) * kChannels + channel]; }
};

// One more instrument on a sample the module already has: it plays that
// sample as the sample's own instrument does, under another volume envelope
// (the score's damped notes, see damp.h).
struct Variant {
    Sound sound;
    std::vector<EnvelopePoint> volume;
};

struct Module {
    std::string name;
    uint8_t initialSpeed = 6;
    uint8_t initialTempo = 125;
    uint8_t globalVolume = 128;      // 0..128
    uint8_t channelPan[kChannels];   // 0 (left) .. 64 (right), for players that read it
    std::vector<uint8_t> orders;     // pattern per song position, without the end marker
    std::vector<Sample> samples;     // instrument n plays sample n
    std::vector<Variant> variants;   // instrument samples.size() + n + 1 plays variant n
    std::vector<Pattern> patterns;
};

// The whole file, little-endian, laid out as header, order list, pointer
// tables, instrument and sample headers, patterns and sample data.
std::vector<uint8_t> writeIt(const Module& m);
