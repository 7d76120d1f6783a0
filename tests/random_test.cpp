// The game's generator must be the C library's rand() sequence exactly: the
// presents, their spins and drifts and the reindeer's chatter were all made
// with it, and every golden frame depends on it.
#include "game/random.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(Random, UnseededStartsWithTheKnownSequence) {
    Random r;
    const int32_t first[] = {1804289383, 846930886, 1681692777, 1714636915, 1957747793,
                             424238335,  719885386, 1649760492, 596516649,  1189641421};
    for (int32_t v : first) EXPECT_EQ(r.next(), v);
}

TEST(Random, ZeroSeedActsAsOne) {
    Random zero(0), one(1);
    for (int i = 0; i < 100; i++) ASSERT_EQ(zero.next(), one.next()) << i;
}

#ifdef __GLIBC__
// Where the C library is glibc, its own rand() is the reference, over long runs
// (past many wraps of the table) and for seeds with the top bit set.
TEST(Random, FollowsTheCLibraryForEverySeedTried) {
    for (uint32_t seed : {1u, 2u, 7u, 12345u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        std::srand(seed);
        Random r(seed);
        for (int i = 0; i < 100000; i++) ASSERT_EQ(r.next(), std::rand()) << "seed " << seed << " draw " << i;
    }
}
#endif

TEST(Random, ReseedingRestartsTheSequence) {
    Random r(99);
    const int32_t a = r.next(), b = r.next();
    r.next();
    r.seed(99);
    EXPECT_EQ(r.next(), a);
    EXPECT_EQ(r.next(), b);
}
