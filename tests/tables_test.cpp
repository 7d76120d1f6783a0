// The shared lookup tables: row offsets and the 8.8 sine and cosine of
// i/100 - pi, walked from a pi cut after twelve decimals.
#include "gfx/tables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct TablesTest : ::testing::Test {
    static void SetUpTestSuite() { buildTables(); }
};

TEST_F(TablesTest, TrigonometryHoldsItsKnownValues) {
    struct Case {
        const int32_t* table;
        const char* name;
        int index;
        int32_t value;
    };
    const Case cases[] = {
        {sinTable, "sin", 0, 0},      {sinTable, "sin", 1, -2},    {sinTable, "sin", 157, -255},
        {sinTable, "sin", 314, 0},    {sinTable, "sin", 315, 2},   {sinTable, "sin", 471, 255},
        {sinTable, "sin", 627, 3},    {cosTable, "cos", 0, -256},  {cosTable, "cos", 1, -255},
        {cosTable, "cos", 157, 0},    {cosTable, "cos", 314, 255}, {cosTable, "cos", 471, 0},
        {cosTable, "cos", 627, -255},
    };
    for (const Case& c : cases) EXPECT_EQ(c.table[c.index], c.value) << c.name << "Table[" << c.index << "]";
}

TEST_F(TablesTest, EveryEntryIsTheTruncatedNegatedSineAndCosine) {
    for (int i = 0; i < tableAngles; i++) {
        EXPECT_EQ(sinTable[i], int32_t(std::trunc(-256.0 * std::sin(i / 100.0)))) << i;
        EXPECT_EQ(cosTable[i], int32_t(std::trunc(-256.0 * std::cos(i / 100.0)))) << i;
    }
}

// The walk starts on -pi, where the cosine is a whole -1; nowhere else does an
// entry reach a full unit, and no entry is +256.
TEST_F(TablesTest, OnlyCosineAtMinusPiReachesAFullUnit) {
    for (int i = 0; i < tableAngles; i++) {
        EXPECT_GE(sinTable[i], -255) << i;
        EXPECT_LE(sinTable[i], 255) << i;
        EXPECT_LE(cosTable[i], 255) << i;
        EXPECT_GE(cosTable[i], i == 0 ? -256 : -255) << i;
    }
}

TEST_F(TablesTest, RowOffsetsCoverAllFiveHundredTwelveRows) {
    for (int y = 0; y < tableRows; y++) {
        ASSERT_EQ(rowOffset320[y], 320 * y) << y;
        ASSERT_EQ(rowOffset512[y], 512 * y) << y;
    }
}

}  // namespace
