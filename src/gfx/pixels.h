// The few inner pixel loops whose best code differs between the CPUs the game
// runs on. On x86 GCC moves a fixed block of pixels as one vector, and a fixed
// 8-byte copy is one load from any address (in WebAssembly too), so there the
// loops work on fixed blocks, and even a plain copy of a run goes faster that
// way than through a call of the C library's memcpy. The handheld's ARMv4T has
// neither vectors nor unaligned loads: GCC turns each fixed block into a call of
// memcpy for 8 or 16 bytes, so there a run is one memcpy of its whole length,
// which moves it with multiple-word loads and stores, and plain loops of single
// pixels with conditional stores do the rest. Each loop comes in both forms;
// `pixelBlocks` picks this CPU's, and the tests run both.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__arm__) && !defined(__ARM_FEATURE_UNALIGNED)
constexpr bool pixelBlocks = false;
#else
constexpr bool pixelBlocks = true;
#endif

// Copies n pixels.
template <bool blocks = pixelBlocks>
inline void copyRun(uint16_t* out, const uint16_t* in, int n) {
    if constexpr (blocks) {
        const int whole = n & ~7;
        int j = 0;
        for (; j < whole; j += 8) {
            uint16_t block[8];
            for (int k = 0; k < 8; k++) block[k] = in[j + k];
            for (int k = 0; k < 8; k++) out[j + k] = block[k];
        }
        for (; j < n; j++) out[j] = in[j];
    } else if (n > 0) {
        std::memcpy(out, in, size_t(n) * sizeof *out);
    }
}

// Copies the pixels of `in` that are not `key` onto `out`; keyed pixels keep what
// is under them.
template <bool blocks = pixelBlocks>
inline void keyedRun(uint16_t* out, const uint16_t* in, int n, uint16_t key) {
    if constexpr (blocks) {
        // Every load before any store and a select in place of a branch: eight
        // pixels as one vector.
        const int whole = n & ~7;
        int j = 0;
        for (; j < whole; j += 8) {
            uint16_t over[8], under[8];
            for (int k = 0; k < 8; k++) over[k] = in[j + k];
            for (int k = 0; k < 8; k++) under[k] = out[j + k];
            for (int k = 0; k < 8; k++) under[k] = over[k] != key ? over[k] : under[k];
            for (int k = 0; k < 8; k++) out[j + k] = under[k];
        }
        for (; j < n; j++)
            if (in[j] != key) out[j] = in[j];
    } else {
        // A load, a compare and a conditional store a pixel, one count and
        // branch for eight.
        const int whole = n & ~7;
        int j = 0;
        for (; j < whole; j += 8) {
#pragma GCC unroll 8
            for (int k = 0; k < 8; k++)
                if (in[j + k] != key) out[j + k] = in[j + k];
        }
        for (; j < n; j++)
            if (in[j] != key) out[j] = in[j];
    }
}

// Sets n pixels to one colour.
template <bool blocks = pixelBlocks>
inline void fillRun(uint16_t* out, int n, uint16_t colour) {
    if constexpr (blocks) {
        std::fill_n(out, n, colour);
    } else {
        // Two pixels a word store once the row is word-aligned.
        if (n <= 0) return;
        if (reinterpret_cast<uintptr_t>(out) & 2) {
            *out++ = colour;
            n--;
        }
        using Word [[gnu::may_alias]] = uint32_t;
        Word* words = reinterpret_cast<Word*>(out);
        const uint32_t pair = colour * 0x00010001u;
#pragma GCC unroll 8
        for (int k = 0; k < n / 2; k++) words[k] = pair;
        if (n & 1) out[n - 1] = colour;
    }
}

// Four pixels as one 64-bit value, for tests that look at four at once; which
// pixel lands in which quarter depends on the CPU, so the tests must treat the
// four alike.
template <bool blocks = pixelBlocks>
inline uint64_t fourPixels(const uint16_t* p) {
    if constexpr (blocks) {
        uint64_t four;
        std::memcpy(&four, p, sizeof four);
        return four;
    } else {
        return uint64_t(p[2] | uint32_t(p[3]) << 16) << 32 | (p[0] | uint32_t(p[1]) << 16);
    }
}

// Copies four pixels.
template <bool blocks = pixelBlocks>
inline void copyFour(uint16_t* out, const uint16_t* in) {
    if constexpr (blocks) {
        std::memcpy(out, in, 4 * sizeof *out);
    } else {
#pragma GCC unroll 4
        for (int k = 0; k < 4; k++) out[k] = in[k];
    }
}

// The exact average of two pixels, channel by channel, rounded down: what the
// two share, plus half of what they do not. Each channel's lowest bit is
// cleared before the halving, so none moves into the channel below it.
inline uint16_t averagePixel(uint16_t a, uint16_t b) { return uint16_t((a & b) + (((a ^ b) & 0xF7DE) >> 1)); }

// Sets four pixels to their average with four others (a ghost's solid pixels).
// As one 64-bit value the four are averaged at once: clearing each pixel's
// lowest bit too keeps the halving from moving a bit into the pixel below.
template <bool blocks = pixelBlocks>
inline void averageFour(uint16_t* out, const uint16_t* in) {
    if constexpr (blocks) {
        uint64_t a, b;
        std::memcpy(&a, out, sizeof a);
        std::memcpy(&b, in, sizeof b);
        const uint64_t average = (a & b) + (((a ^ b) & 0xF7DEF7DEF7DEF7DEull) >> 1);
        std::memcpy(out, &average, sizeof average);
    } else {
#pragma GCC unroll 4
        for (int k = 0; k < 4; k++) out[k] = averagePixel(out[k], in[k]);
    }
}
