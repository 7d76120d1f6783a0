// Division for the rasteriser's edge and span set-up. The handheld's ARMv4T has no
// divide instruction: a 64-bit division there is a library routine of some sixty
// instructions, and a textured face needs up to nine of them plus two a row. A
// quotient whose divisor is at most 1024 and whose dividend is below 2^22 in size
// (every edge and span of a present) comes instead from one multiply by a rounded-up
// reciprocal. With m = floor(2^32 / d) + 1 = (2^32 + e) / d, 0 < e <= d, the product
// n * m / 2^32 is n / d + n * e / (d * 2^32); n * e < 2^22 * 2^10 = 2^32 keeps that
// excess below 1 / d, too little to carry any n / d to the next whole quotient.
// Anything larger is divided as before.
#pragma once
#include <array>
#include <cstdint>

constexpr int64_t reciprocalDivisors = 1024;                // d = 1 .. this
constexpr int64_t reciprocalDividends = int64_t(1) << 22;  // |n| below this

constexpr std::array<uint32_t, reciprocalDivisors + 1> reciprocals = [] {
    std::array<uint32_t, reciprocalDivisors + 1> m{};
    for (int64_t d = 2; d <= reciprocalDivisors; d++) m[d] = uint32_t((uint64_t(1) << 32) / d + 1);
    return m;
}();

// n / d truncated toward zero, for d > 0: always the division's own quotient.
inline int64_t divideTruncating(int64_t n, int64_t d) {
    if (d > reciprocalDivisors || n <= -reciprocalDividends || n >= reciprocalDividends) return n / d;
    if (d == 1) return n;
    const uint32_t size = uint32_t(n < 0 ? -n : n);
    const int64_t q = int64_t((uint64_t(size) * reciprocals[d]) >> 32);
    return n < 0 ? -q : q;
}

// The same for 32-bit operands, without the 64-bit arithmetic that the ARM does
// in pairs of instructions.
inline int32_t divideTruncating(int32_t n, int32_t d) {
    const uint32_t size = n < 0 ? 0u - uint32_t(n) : uint32_t(n);
    if (d > reciprocalDivisors || size >= uint32_t(reciprocalDividends)) return n / d;
    if (d == 1) return n;
    const int32_t q = int32_t((uint64_t(size) * reciprocals[d]) >> 32);
    return n < 0 ? -q : q;
}
