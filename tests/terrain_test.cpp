#include "game/terrain.h"
#include "gfx/tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

struct Strip : ::testing::Test {
    Terrain terrain;  // from zero: no step taken, no column painted

    void SetUp() override { buildTables(); }
    std::vector<uint16_t> column(int c) const {
        std::vector<uint16_t> out;
        for (int row = 0; row < terrainRows; row++) out.push_back(terrain.at(row, c));
        return out;
    }
};

TEST_F(Strip, FirstStepsFromZeroGiveTheKnownHeightsOldestRightmost) {
    const uint16_t expected[10] = {89, 89, 88, 87, 87, 86, 84, 84, 83, 83};
    for (int i = 0; i < 10; i++) {
        terrain.step();
        EXPECT_EQ(terrain.heights[0], expected[i]) << "step " << i + 1;
    }
    EXPECT_EQ(terrain.phase, 10u);
    // After ten steps column c holds the column made c steps ago.
    for (int c = 0; c < 10; c++) EXPECT_EQ(terrain.heights[c], expected[9 - c]) << "column " << c;
    EXPECT_EQ(terrain.heights[10], 0);
}

TEST_F(Strip, FirstColumnIsSkyThenDarkToLightRimThenSnow) {
    terrain.step();
    ASSERT_EQ(terrain.heights[0], 89);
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

TEST_F(Strip, ScrollMovesPixelsAndHeightsOneColumnRight) {
    for (int i = 0; i < 5; i++) terrain.step();
    // A marker in the last column falls off; one in column 318 moves to 319.
    terrain.at(3, 318) = 0x1234;
    terrain.at(7, 319) = 0x4321;
    const std::vector<uint16_t> before = column(0);
    const uint16_t height = terrain.heights[0];
    terrain.step();
    EXPECT_EQ(column(1), before);
    EXPECT_EQ(terrain.heights[1], height);
    EXPECT_EQ(terrain.at(3, 319), 0x1234);
    EXPECT_NE(terrain.at(7, 319), 0x4321);
}

TEST_F(Strip, AFullStripStaysInRangeAndHasNoUnpaintedColumn) {
    for (int i = 0; i < terrainWidth; i++) terrain.step();
    for (int c = 0; c < terrainWidth; c++) {
        EXPECT_GE(terrain.heights[c], 74) << "column " << c;
        EXPECT_LE(terrain.heights[c], 107) << "column " << c;
        const std::vector<uint16_t> col = column(c);
        EXPECT_FALSE(std::all_of(col.begin(), col.end(), [](uint16_t p) { return p == 0; })) << "column " << c;
        // Every column is sky, the rim, then snow down to the bottom.
        const int h = terrain.heights[c];
        EXPECT_EQ(col[h - 5], 0xF81F) << "column " << c;
        EXPECT_EQ(col[h - 4], 0x7C6F) << "column " << c;
        EXPECT_EQ(col[h], 0xFFFF) << "column " << c;
        EXPECT_EQ(col[terrainRows - 1], 0xFFFF) << "column " << c;
    }
}

TEST_F(Strip, HeightsRepeatEvery628StepsAndStayGentle) {
    std::vector<uint16_t> cycle;
    for (int i = 0; i < 628; i++) {
        terrain.step();
        cycle.push_back(terrain.heights[0]);
    }
    for (int i = 0; i < 628; i++) {
        terrain.step();
        ASSERT_EQ(terrain.heights[0], cycle[i]) << "step " << 628 + i + 1;
        ASSERT_LE(std::abs(int(terrain.heights[0]) - int(terrain.heights[1])), 3);
    }
}

// Every game starts on the same strip: 320 steps from nothing, so that no column
// is left unpainted.
TEST_F(Strip, APreparedStripIsThreeHundredTwentyStepsFromNothing) {
    for (int i = 0; i < terrainWidth; i++) terrain.step();
    EXPECT_TRUE(terrain == Terrain::prepared());
    EXPECT_EQ(&Terrain::prepared(), &Terrain::prepared());  // made once
}

// The ring looks, at every step, like a strip whose pixels all move one column
// right per step with the new column painted at 0; after a multiple of 320
// steps it is stored as it looks.
TEST_F(Strip, TheRingLooksLikeAStripThatScrolls) {
    std::vector<uint16_t> scrolled(terrainWidth * terrainRows);
    for (int i = 1; i <= 2 * terrainWidth + 37; i++) {
        terrain.step();
        for (int row = 0; row < terrainRows; row++) {
            uint16_t* line = scrolled.data() + row * terrainWidth;
            std::memmove(line + 1, line, (terrainWidth - 1) * sizeof *line);
            line[0] = terrain.at(row, 0);
        }
        if (i % 7 != 0 && i % terrainWidth != 0) continue;
        for (int row = 0; row < terrainRows; row++) {
            for (int c = 0; c < terrainWidth; c++) {
                ASSERT_EQ(terrain.at(row, c), scrolled[size_t(row * terrainWidth + c)]) << "step " << i << ", " << row << "/" << c;
            }
        }
        if (i % terrainWidth == 0) {
            EXPECT_TRUE(std::equal(scrolled.begin(), scrolled.end(), terrain.pixels.begin())) << "step " << i;
        }
    }
}
