// Rotating and projecting the model: the angles kept reduced, the rounding of the
// projection, the hidden mesh, and vertices at or behind the eye.
#include "mesh_fixture.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using meshfix::AseModel;

// One vertex per row of the table below; pitch and yaw 314 turn by almost nothing
// (sine 0, cosine 255), and from depth −200 a quotient equals the rotated x.
Mesh& pointMesh(std::vector<std::array<double, 3>> points) {
    AseModel m;
    for (auto& p : points) m.vertices.push_back({p[0] / 256, p[1] / 256, p[2] / 256});
    Mesh& mesh = meshfix::load(m);
    mesh.pitch = 314;
    mesh.yaw = 314;
    return mesh;
}

TEST(MeshTransform, RoundsDownAfterTheTruncatedDivision) {
    struct Case {
        int32_t x;      // 8.8 model x; rotated by 314 it becomes (255 x) >> 8
        int16_t depth;
        int32_t quotient, column;  // qx and the column relative to the centre
    };
    const Case cases[] = {
        {-1, -200, -1, -1},     {-257, -200, -256, -1}, {-258, -200, -257, -2},
        {256, -200, 255, 0},    {258, -200, 256, 1},
        {-1, -400, 0, 0},  // −51200 / 102400 truncates to 0, not −1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " depth " << c.depth);
        // The same number along z lands on the rows the same way.
        Mesh& m = pointMesh({{double(c.x), 0, double(c.x)}});
        m.depth = c.depth;
        m.centerX = 100;
        m.centerY = 50;
        m.transform();
        EXPECT_EQ(m.projX[0], 100 + c.column);
        EXPECT_EQ(m.projY[0], 50 + c.column);
    }
}

TEST(MeshTransform, OriginLandsOnTheCentreAtEveryAngle) {
    Mesh& m = pointMesh({{0, 0, 0}});
    m.depth = -50;
    m.centerX = 37;
    m.centerY = 201;
    for (int pitch = 0; pitch < tableAngles; pitch++) {
        for (int yaw = 0; yaw < tableAngles; yaw++) {
            m.pitch = int16_t(pitch);
            m.yaw = int16_t(yaw);
            m.transform();
            if (m.projX[0] != 37 || m.projY[0] != 201) FAIL() << "pitch " << pitch << " yaw " << yaw;
        }
    }
}

TEST(MeshTransform, AlmostNoTurnKeepsZDownTheScreen) {
    // (0, 0, 256) from 50 units: 200 × 255 / 12800 = 3.98 pixels, rounded down.
    Mesh& m = pointMesh({{0, 0, 256}});
    m.depth = -50;
    m.centerX = 100;
    m.centerY = 50;
    m.transform();
    EXPECT_EQ(m.projX[0], 100);
    EXPECT_EQ(m.projY[0], 53);
}

TEST(MeshTransform, OffsetsAndBothRotationsTogether) {
    struct Case {
        const char* why;
        std::array<double, 3> vertex;  // 8.8
        int16_t pitch, yaw, offsetX, offsetY, centerX, centerY, depth;
        int16_t column, row;
    };
    const Case cases[] = {
        // Pitch 157 (sine −255, cosine 0) and yaw 471 (sine 255, cosine 0) swap the
        // axes around; by hand: y1 765, z1 −255, x2 762, y2 −510, d 12290, qx 3174,
        // qz −1062.
        {"axes swapped", {256, 512, 768}, 157, 471, 1, -1, 159, 119, -50, 171, 114},
        // Every table entry non-zero and a short distance: shifting the sums instead
        // of each product lands one pixel right and one down.
        {"each product shifted", {-279, 333, -111}, 100, 500, 2, -3, 160, 120, -10, 165, 156},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Mesh& m = pointMesh({c.vertex});
        m.pitch = c.pitch;
        m.yaw = c.yaw;
        m.offsetX = c.offsetX;
        m.offsetY = c.offsetY;
        m.centerX = c.centerX;
        m.centerY = c.centerY;
        m.depth = c.depth;
        m.transform();
        EXPECT_EQ(m.projX[0], c.column);
        EXPECT_EQ(m.projY[0], c.row);
    }
}

// Every vertex against the rules in plain 64-bit arithmetic: coordinates, offsets
// and depths of every size, so that both sides of where the transform can work
// in 32 bits, and the seam between them, are met many times.
TEST(MeshTransform, EveryVertexAsThePlainRulesGiveIt) {
    constexpr int count = 64;
    Mesh& m = pointMesh(std::vector<std::array<double, 3>>(count, {0, 0, 0}));
    std::mt19937 random(1225);
    const auto anySize = [&](int bits) {  // |n| below 2^bits, small sizes as likely as large
        const int64_t n = int64_t(random() % (uint64_t(1) << (random() % bits)));
        return random() % 2 ? n : -n;
    };
    int drawn = 0, behind = 0;
    for (int round = 0; round < 20000; round++) {
        m.pitch = int16_t(random() % tableAngles);
        m.yaw = int16_t(random() % tableAngles);
        m.offsetX = int16_t(anySize(16));
        m.offsetY = int16_t(anySize(16));
        m.depth = int16_t(anySize(16));
        m.centerX = int16_t(anySize(16));
        m.centerY = int16_t(anySize(16));
        for (int i = 0; i < 3 * count; i++) m.vertices[i] = int32_t(anySize(32));
        m.transform();

        const int64_t sp = sinTable[m.pitch], cp = cosTable[m.pitch], sw = sinTable[m.yaw], cw = cosTable[m.yaw];
        bool seen = true;
        for (int i = 0; i < count; i++) {
            const int64_t x = m.vertices[3 * i] + int64_t(m.offsetX) * 256,
                          y = m.vertices[3 * i + 1] + int64_t(m.offsetY) * 256, z = m.vertices[3 * i + 2];
            const int64_t y1 = (cp * y >> 8) - (sp * z >> 8), z1 = (sp * y >> 8) + (cp * z >> 8);
            const int64_t x2 = (sw * y1 >> 8) + (cw * x >> 8), y2 = (cw * y1 >> 8) - (sw * x >> 8);
            const int64_t d = y2 - int64_t(m.depth) * 256;
            seen = seen && d > 0;
            const int16_t column = d > 0 ? int16_t((51200 * x2 / d + m.centerX * 256) >> 8) : m.centerX;
            const int16_t row = d > 0 ? int16_t((51200 * z1 / d + m.centerY * 256) >> 8) : m.centerY;
            if (m.projX[i] != column || m.projY[i] != row)
                FAIL() << "vertex (" << x << ", " << y << ", " << z << ") pitch " << m.pitch << " yaw " << m.yaw
                       << " depth " << m.depth << ": (" << m.projX[i] << ", " << m.projY[i] << "), not (" << column
                       << ", " << row << ")";
            d > 0 ? drawn++ : behind++;
        }
        EXPECT_EQ(m.projected, seen);
    }
    EXPECT_GT(drawn, 100000);
    EXPECT_GT(behind, 100000);
}

TEST(MeshTransform, AnglesAreReducedAndKept) {
    Mesh& points = pointMesh({{0, 0, 0}});
    Mesh& empty = meshfix::load("", 0, 0, 0);
    struct Case {
        int16_t given, kept;
    };
    const Case cases[] = {{0, 0}, {627, 627}, {628, 0}, {700, 72}, {32767, 111}, {-1, 627}, {-628, 0}, {-700, 556}};
    for (Mesh* m : {&points, &empty}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << m->vertexCount << " vertices, angle " << c.given);
            m->pitch = c.given;
            m->yaw = 3;
            m->transform();
            EXPECT_EQ(m->pitch, c.kept);
            EXPECT_EQ(m->yaw, 3);
            m->pitch = 3;
            m->yaw = c.given;
            m->transform();
            EXPECT_EQ(m->pitch, 3);
            EXPECT_EQ(m->yaw, c.kept);
        }
    }
}

// A small square facing the eye, drawn once in each way, so that a step that
// refuses to draw is told apart from one with nothing to draw.
struct EyeTest : ::testing::Test {
    fixtures::GuardedScreen guarded;
    Mesh* mesh = nullptr;

    void SetUp() override {
        // Faces clockwise on the screen, texture (0.5, 0.5) everywhere: never texel 0.
        AseModel square{{{-4, 0, -4}, {4, 0, -4}, {4, 0, 4}, {-4, 0, 4}, {0, 0, 0}, {0, 0, 2}},
                        {{0, 1, 2}, {0, 2, 3}},
                        {{0.5, 0.5}},
                        {{0, 0, 0}, {0, 0, 0}}};
        mesh = &meshfix::load(square);
        mesh->screen = &guarded.screen;
        mesh->pitch = 314;
        mesh->yaw = 314;
        mesh->depth = -50;
    }
    bool drawsSomething() {
        const auto drawn = [&] {
            const bool any = !guarded.clean();
            std::fill(guarded.buffer.begin(), guarded.buffer.end(), 0);
            return any;
        };
        mesh->plotVertices();
        const bool plotted = drawn();
        mesh->drawTextured();
        const bool textured = drawn();
        mesh->drawFlat(31, 0, 0);
        const bool flat = drawn();
        EXPECT_TRUE(plotted == textured && textured == flat) << plotted << textured << flat;
        return plotted || textured || flat;
    }
};

TEST_F(EyeTest, VertexAtOrBehindTheEyeDrawsNothingUntilTheViewIsSaneAgain) {
    mesh->transform();
    ASSERT_TRUE(drawsSomething());
    // The middle vertex (the origin) is exactly at the eye with depth 0, behind it
    // with depth 1; the corners are then at or behind it too.
    for (int16_t depth : {0, 1, 30}) {
        SCOPED_TRACE(depth);
        mesh->depth = depth;
        mesh->transform();
        EXPECT_FALSE(drawsSomething());
    }
    mesh->depth = -50;
    mesh->transform();
    EXPECT_TRUE(drawsSomething());
}

TEST_F(EyeTest, PlottedVerticesAreWhiteAndOffScreenOnesAreLeftOut) {
    const int16_t xs[] = {0, 319, -1, 320, 160, 32767};
    const int16_t ys[] = {0, 239, 5, 5, 240, -32768};
    std::copy(xs, xs + 6, mesh->projX);
    std::copy(ys, ys + 6, mesh->projY);
    mesh->plotVertices();
    EXPECT_EQ(guarded.at(0, 0), 0xFFFF);
    EXPECT_EQ(guarded.at(319, 239), 0xFFFF);
    guarded.at(0, 0) = 0;
    guarded.at(319, 239) = 0;
    EXPECT_TRUE(guarded.clean());
}

}  // namespace
