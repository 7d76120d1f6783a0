// The game's music: two looping sections in one order list.
#pragma once

#include "itfile.h"

// Song positions the game jumps to.
constexpr int kPlayPosition = 0;    // in play: Jingle Bells, lively
constexpr int kTitlePosition = 10;  // story and credits: Deck the Halls, calm

struct SectionTiming {
    const char* name;
    int firstPosition, positions, rows, speed, tempo;
    int loopRow;   // where the jump back lands
    // Each tick lasts 2.5 / tempo seconds.
    double seconds() const { return rows * speed * 2.5 / tempo; }
    double loopSeconds() const { return (rows - loopRow) * speed * 2.5 / tempo; }
};

Module buildSong();
SectionTiming playTiming();
SectionTiming titleTiming();
