// A textured cube at four angles, compared pixel for pixel with a checked-in
// picture. After a deliberate change to the rasterizer, look at the new picture and
// rewrite it with SNOWTREK_UPDATE_GOLDEN=1.
#include "mesh_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using meshfix::AseModel;

constexpr double half = 5;  // model units: about 40 pixels from 50 units away

// Corner i has x, y, z positive where bit 0, 1, 2 of i is set. Each side is two
// faces whose corners run clockwise when seen from outside, and the texture sits
// upright on it: a red band along its top edge, a green one down its left.
AseModel cube() {
    AseModel m;
    for (int i = 0; i < 8; i++)
        m.vertices.push_back({i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half});
    // Top left, top right, bottom right, bottom left as seen from outside.
    const int sides[6][4] = {{0, 1, 5, 4}, {3, 2, 6, 7}, {2, 0, 4, 6}, {1, 3, 7, 5}, {2, 3, 1, 0}, {4, 5, 7, 6}};
    for (const auto& s : sides) {
        m.faces.push_back({s[0], s[1], s[2]});
        m.faces.push_back({s[0], s[2], s[3]});
        m.texFaces.push_back({3, 2, 1});
        m.texFaces.push_back({3, 1, 0});
    }
    m.texVertices = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    return m;
}

// A checkerboard of 32-texel squares with the two bands and a dark diagonal, so
// that a flipped or shifted texture shows at a glance.
const std::string& cubeTexture() {
    static const std::string path = [] {
        std::vector<uint16_t> texels(65536);
        for (int y = 0; y < 256; y++) {
            for (int x = 0; x < 256; x++) {
                uint16_t p = ((x / 32 + y / 32) & 1) ? 0xFFFF : 0x9CF3;
                if (y < 24) p = 0xF800;
                if (x < 24) p = y < 24 ? 0xFFE0 : 0x07E0;
                if (x - y >= -2 && x - y <= 2) p = 0x2104;
                texels[y * 256 + x] = p;
            }
        }
        return fixtures::writePicture("cube-texture.png", 256, 256, texels);
    }();
    return path;
}

TEST(MeshGolden, TexturedCubeAtFourAngles) {
    const AseModel model = cube();
    Mesh& mesh = meshfix::load(model.text(), 8, 12, 4, cubeTexture());
    fixtures::GuardedScreen guarded;
    mesh.screen = &guarded.screen;
    mesh.depth = -50;
    std::fill(guarded.screen.pixels, guarded.screen.pixels + 320 * 240, uint16_t(0x0010));

    struct View {
        int16_t pitch, yaw, centerX, centerY;
    };
    // Head on (only the front side faces us), the game's first angle, and two turns
    // that show three sides each.
    const View views[] = {{314, 314, 80, 60}, {150, 0, 240, 60}, {250, 380, 80, 180}, {400, 100, 240, 180}};
    for (const View& v : views) {
        mesh.pitch = v.pitch;
        mesh.yaw = v.yaw;
        mesh.centerX = v.centerX;
        mesh.centerY = v.centerY;
        mesh.transform();
        mesh.drawTextured();
    }
    const std::vector<uint16_t> picture(guarded.screen.pixels, guarded.screen.pixels + 320 * 240);
    std::fill(guarded.screen.pixels, guarded.screen.pixels + 320 * 240, uint16_t(0));
    EXPECT_TRUE(guarded.clean()) << "written outside the screen";

    const std::string golden = std::string(SNOWTREK_SOURCE_DIR) + "/tests/golden/mesh_cube.png";
    if (std::getenv("SNOWTREK_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
        ASSERT_TRUE(writePng565(golden, 320, 240, picture.data()));
        GTEST_SKIP() << "rewrote " << golden;
    }
    ASSERT_TRUE(std::filesystem::exists(golden)) << golden << " is missing; make it with SNOWTREK_UPDATE_GOLDEN=1";
    Image expected(golden.c_str(), &fixtures::testScreen());
    const std::vector<uint16_t> want(expected.pixels, expected.pixels + expected.pixelCount);
    delete[] expected.pixels;
    ASSERT_EQ(expected.width, 320);
    ASSERT_EQ(expected.height, 240);
    int differ = 0, first = -1;
    for (int i = 0; i < 320 * 240; i++) {
        if (picture[i] == want[i]) continue;
        if (differ++ == 0) first = i;
    }
    if (differ) {
        const std::string actual = std::string(SNOWTREK_BINARY_DIR) + "/tests/mesh_cube.actual.png";
        writePng565(actual, 320, 240, picture.data());
        ADD_FAILURE() << differ << " pixels differ, the first at (" << first % 320 << ", " << first / 320
                      << "); this run's picture is " << actual;
    }
}

}  // namespace
