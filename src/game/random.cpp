#include "game/random.h"

void Random::seed(uint32_t seedValue) {
    if (seedValue == 0) seedValue = 1;
    // The first 31 words are a Lehmer sequence (16807 x mod 2^31 - 1), computed
    // with Schrage's split so that nothing overflows 32 bits.
    int32_t word = int32_t(seedValue);
    table[0] = word;
    for (int i = 1; i < degree; i++) {
        const int32_t hi = word / 127773, lo = word % 127773;
        word = 16807 * lo - 2836 * hi;
        if (word < 0) word += 2147483647;
        table[i] = word;
    }
    front = separation;
    rear = 0;
    // The first 310 outputs are thrown away, as the C library does, to let the
    // additive feedback mix the Lehmer start.
    for (int i = 0; i < degree * 10; i++) next();
    draws = 0;
}

int32_t Random::next() {
    const uint32_t sum = uint32_t(table[front]) + uint32_t(table[rear]);
    table[front] = int32_t(sum);
    if (++front == degree) front = 0;
    if (++rear == degree) rear = 0;
    draws++;
    return int32_t(sum >> 1);  // the lowest bit is the least random
}
