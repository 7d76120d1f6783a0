#include "game/terrain.h"
#include "gfx/tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

struct Terrain : ::testing::Test {
    void SetUp() override {
        buildTables();
        terrainPhase = 0;
        std::memset(terrainHeights, 0, sizeof terrainHeights);
        std::memset(terrainPixels, 0, sizeof terrainPixels);
    }
    static std::vector<uint16_t> column(int c) {
        std::vector<uint16_t> out;
        for (int row = 0; row < terrainRows; row++) out.push_back(terrainPixels[rowOffset320[row] + c]);
        return out;
    }
};

TEST_F(Terrain, FirstStepsFromZeroGiveTheKnownHeightsOldestRightmost) {
    const uint16_t expected[10] = {89, 89, 88, 87, 87, 86, 84, 84, 83, 83};
    for (int i = 0; i < 10; i++) {
        terrainStep();
        EXPECT_EQ(terrainHeights[0], expected[i]) << "step " << i + 1;
    }
    EXPECT_EQ(terrainPhase, 10u);
    // After ten steps column c holds the column made c steps ago.
    for (int c = 0; c < 10; c++) EXPECT_EQ(terrainHeights[c], expected[9 - c]) << "column " << c;
    EXPECT_EQ(terrainHeights[10], 0);
}

TEST_F(Terrain, FirstColumnIsSkyThenDarkToLightRimThenSnow) {
    terrainStep();
    ASSERT_EQ(terrainHeights[0], 89);
    const std::vector<uint16_t> col = column(0);
    for (int row = 0; row <= 84; row++) EXPECT_EQ(col[row], 0xF81F) << "row " << row;
    EXPECT_EQ(col[85], 0x7C6F);
    EXPECT_EQ(col[86], 0xA514);
    EXPECT_EQ(col[87], 0xCE59);
    EXPECT_EQ(col[88], 0xF79E);
    for (int row = 89; row < terrainRows; row++) EXPECT_EQ(col[row], 0xFFFF) << "row " << row;
    // Column 1 was scrolled in from the zero state.
    for (uint16_t p : column(1)) EXPECT_EQ(p, 0);
}

TEST_F(Terrain, ScrollMovesPixelsAndHeightsOneColumnRight) {
    for (int i = 0; i < 5; i++) terrainStep();
    // A marker in the last column falls off; one in column 318 moves to 319.
    terrainPixels[rowOffset320[3] + 318] = 0x1234;
    terrainPixels[rowOffset320[7] + 319] = 0x4321;
    const std::vector<uint16_t> before = column(0);
    const uint16_t height = terrainHeights[0];
    terrainStep();
    EXPECT_EQ(column(1), before);
    EXPECT_EQ(terrainHeights[1], height);
    EXPECT_EQ(terrainPixels[rowOffset320[3] + 319], 0x1234);
    EXPECT_NE(terrainPixels[rowOffset320[7] + 319], 0x4321);
}

TEST_F(Terrain, AFullStripStaysInRangeAndHasNoUnpaintedColumn) {
    for (int i = 0; i < terrainWidth; i++) terrainStep();
    for (int c = 0; c < terrainWidth; c++) {
        EXPECT_GE(terrainHeights[c], 74) << "column " << c;
        EXPECT_LE(terrainHeights[c], 107) << "column " << c;
        const std::vector<uint16_t> col = column(c);
        EXPECT_FALSE(std::all_of(col.begin(), col.end(), [](uint16_t p) { return p == 0; })) << "column " << c;
        // Every column is sky, the rim, then snow down to the bottom.
        const int h = terrainHeights[c];
        EXPECT_EQ(col[h - 5], 0xF81F) << "column " << c;
        EXPECT_EQ(col[h - 4], 0x7C6F) << "column " << c;
        EXPECT_EQ(col[h], 0xFFFF) << "column " << c;
        EXPECT_EQ(col[terrainRows - 1], 0xFFFF) << "column " << c;
    }
}

TEST_F(Terrain, HeightsRepeatEvery628StepsAndStayGentle) {
    std::vector<uint16_t> cycle;
    for (int i = 0; i < 628; i++) {
        terrainStep();
        cycle.push_back(terrainHeights[0]);
    }
    for (int i = 0; i < 628; i++) {
        terrainStep();
        ASSERT_EQ(terrainHeights[0], cycle[i]) << "step " << 628 + i + 1;
        ASSERT_LE(std::abs(int(terrainHeights[0]) - int(terrainHeights[1])), 3);
    }
}
