// The rasteriser's division by reciprocal gives the quotient of the plain division,
// truncated toward zero, for every dividend and divisor, in 64 and in 32 bits.
#include "mesh/divide.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

namespace {

// Both forms of the division where the operands fit in 32 bits, the 64-bit one
// elsewhere; the smallest 64-bit number, never a quotient here, marks the two
// forms disagreeing.
int64_t quotient(int64_t n, int64_t d) {
    const int64_t wide = divideTruncating(n, d);
    if (n < INT32_MIN || n > INT32_MAX || d > INT32_MAX) return wide;
    return divideTruncating(int32_t(n), int32_t(d)) == wide ? wide : std::numeric_limits<int64_t>::min();
}

// Inside the reciprocal's range, every dividend of every divisor. The reciprocal's
// quotient never falls as the dividend grows and is never below the true one, so
// where it is right at both ends of a run of dividends with one quotient, it is right
// all along the run: checking the first and last dividend of each run checks them all.
TEST(Divide, EveryQuotientInsideTheReciprocalsRange) {
    for (int64_t d = 1; d <= reciprocalDivisors; d++)
        for (int64_t q = 0; q * d < reciprocalDividends; q++) {
            const int64_t first = q * d, last = std::min(q * d + d - 1, reciprocalDividends - 1);
            for (int64_t n : {first, last}) {
                if (quotient(n, d) != q || quotient(-n, d) != -q)
                    FAIL() << n << " / " << d << " gives " << quotient(n, d) << ", "
                           << -n << " / " << d << " gives " << quotient(-n, d) << ", not ±" << q;
            }
        }
}

TEST(Divide, AtAndPastTheEdgesOfTheReciprocalsRange) {
    const int64_t edge = reciprocalDividends, top = std::numeric_limits<int32_t>::max();
    const int64_t dividends[] = {0, 1, edge - 1, edge, edge + 1, top, top + 1, 4 * top, int64_t(1) << 40};
    const int64_t divisors[] = {1, 2, 3, 7, 255, 256, 1023, 1024, 1025, 65536, top, 4 * top};
    for (int64_t n : dividends)
        for (int64_t d : divisors) {
            EXPECT_EQ(quotient(n, d), n / d) << n << " / " << d;
            EXPECT_EQ(quotient(-n, d), -n / d) << -n << " / " << d;
        }
}

// Dividends and divisors of every size, so both paths and their seam are met often.
TEST(Divide, RandomPairsOfEverySize) {
    std::mt19937_64 random(20240);
    for (int i = 0; i < 2000000; i++) {
        const int64_t n = int64_t(random() >> (1 + random() % 63)) * (random() % 2 ? 1 : -1);
        const int64_t d = std::max<int64_t>(1, int64_t(random() >> (33 + random() % 31)));
        ASSERT_EQ(quotient(n, d), n / d) << n << " / " << d;
    }
}

}  // namespace
