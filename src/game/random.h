// The game's random numbers: the very sequence of the GNU C library's rand()
// (its default additive feedback generator, x[n] = x[n-3] + x[n-31]), kept
// here so that every build drops the same presents whatever C library it links
// against, and so that nothing else in the process (the music library draws on
// random() for its own effects) can move the game's sequence.
#pragma once
#include <cstdint>

struct Random {
    static constexpr int degree = 31;
    static constexpr int separation = 3;

    int32_t table[degree];
    int front;  // the newer of the two taps
    int rear;
    uint64_t draws = 0;  // numbers drawn since seeding: a replay names where its run began

    // Never seeded, the game starts as if seeded with 1, as rand() does.
    explicit Random(uint32_t seedValue = 1) { seed(seedValue); }
    void seed(uint32_t seedValue);  // srand(): 0 counts as 1
    int32_t next();                 // rand(): 0 .. 2^31 - 1

    bool operator==(const Random&) const = default;
};
