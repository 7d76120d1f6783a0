// The generator after n draws, reached in one jump, is the generator that drew n
// times: for counts on either side of a round of 31, and for counts too large to
// draw one by one.
#include "game/randomjump.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

bool sameState(const Random& a, const Random& b) {
    return std::memcmp(a.table, b.table, sizeof a.table) == 0 && a.front == b.front && a.rear == b.rear &&
           a.draws == b.draws;
}

TEST(RandomJump, LandsWhereDrawingOneByOneDoes) {
    Random drawn;
    uint64_t count = 0;
    for (uint64_t target :
         {0ull, 1ull, 2ull, 30ull, 31ull, 32ull, 61ull, 62ull, 310ull, 1000ull, 12345ull, 400003ull}) {
        for (; count < target; count++) drawn.next();
        Random jumped = randomAfter(target);
        ASSERT_TRUE(sameState(jumped, drawn)) << target << " draws";
        Random ahead = drawn;
        for (int i = 0; i < 40; i++) ASSERT_EQ(jumped.next(), ahead.next()) << target << " draws, then " << i;
    }
}

// 2^50 draws would take days one by one; the jump and a few draws more agree with
// the jump to their sum.
TEST(RandomJump, HugeCountsAgreeWithThemselves) {
    for (uint64_t base : {uint64_t(1) << 50, ~uint64_t(0) - 100}) {
        Random r = randomAfter(base);
        for (int i = 0; i < 70; i++) r.next();
        EXPECT_TRUE(sameState(r, randomAfter(base + 70))) << base;
    }
}

}  // namespace
