// Loading the model: the record as constructed, the ASE words taken and skipped,
// the fixed-point conversions, and every file refused.
#include "game/objects.h"
#include "mesh_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using meshfix::AseModel;

std::vector<int32_t> slots(const int32_t* values, size_t n) { return {values, values + n}; }
std::vector<uint16_t> slots(const uint16_t* values, size_t n) { return {values, values + n}; }

const AseModel triangle{{{0, 0, 0}, {10, 0, 0}, {0, 0, 10}}, {{0, 1, 2}}, {{0, 0}, {1, 0}, {0, 1}}, {{0, 1, 2}}};

TEST(MeshLoad, ConstructedViewSettingsAndFirstProjection) {
    Mesh& m = meshfix::load(triangle);
    EXPECT_EQ(m.screen, &fixtures::testScreen());
    EXPECT_EQ(m.pitch, 150);
    EXPECT_EQ(m.yaw, 0);
    EXPECT_EQ(m.offsetX, 0);
    EXPECT_EQ(m.offsetY, 0);
    EXPECT_EQ(m.centerX, 159);
    EXPECT_EQ(m.centerY, 119);
    EXPECT_EQ(m.depth, -400);
    EXPECT_EQ(m.vertexCount, 3);
    EXPECT_EQ(m.faceCount, 1);
    EXPECT_EQ(m.texVertexCount, 3);
    EXPECT_EQ(m.clipRight, 319);
    EXPECT_EQ(m.clipLeft, 0);
    EXPECT_EQ(m.clipBottom, 239);
    EXPECT_EQ(m.clipTop, 0);
    ASSERT_NE(m.texture, nullptr);
    EXPECT_EQ(m.texture->width, 256);
    EXPECT_EQ(m.texture->height, 256);
    EXPECT_EQ(m.texture->pixels[0x1234], 0x1234);
    // Pitch 150 with yaw 0 from 400 units away: the origin sits on the centre and
    // (10, 0, 0) turns half a turn about z, 5 pixels to the left (cosTable[0] is −256).
    EXPECT_EQ(m.projX[0], 159);
    EXPECT_EQ(m.projY[0], 119);
    EXPECT_EQ(m.projX[1], 154);
    EXPECT_EQ(m.projY[1], 119);
}

TEST(MeshLoad, StoresRecordsAsTheFileGivesThem) {
    struct Case {
        const char* what;
        std::string text;
        uint16_t vertexCount, faceCount, texVertexCount;
        std::vector<int32_t> vertices, texVertices;
        std::vector<uint16_t> faces, texFaces;
    };
    const std::string keyword = "*MESH_VERTEX";
    const Case cases[] = {
        // One record spans three lines; the third texture coordinate is never kept;
        // integers keep their low 16 bits, so 65537 and −65535 are both corner 1.
        {"fixed point, truncated toward zero",
         "*MESH_VERTEX 0 1.5 -1.5 -0.001\n*MESH_VERTEX 1\n  0.999\n  -0.999 100.25\n"
         "*MESH_FACE 0: A: 65537 B: -65535 C: 0 AB: 1 BC: 1 CA: 1\n"
         "*MESH_TVERT 0 0.5 1.0 0.75\n*MESH_TVERT 1 -0.25 0.00001 1.0\n*MESH_TFACE 0 1 0 1\n",
         2, 1, 2, {384, -384, 0, 255, -255, 25664}, {32768, 65536, 0, -16384, 0, 0}, {1, 1, 0}, {1, 0, 1}},
        {"file order, whatever the record numbers",
         "*MESH_VERTEX 2 1 1 1\n*MESH_VERTEX 0 2 2 2\n*MESH_VERTEX 2 3 3 3\n"
         "*MESH_TVERT 7 0.5 0 0\n*MESH_TVERT 7 0.25 0 0\n*MESH_TFACE 1 0 1 0\n*MESH_FACE 9: A: 2 B: 1 C: 0\n"
         "*MESH_FACE 0: A: 0 B: 1 C: 2\n*MESH_TFACE 0 1 0 1\n",
         3, 2, 2, {256, 256, 256, 512, 512, 512, 768, 768, 768}, {32768, 0, 0, 16384, 0, 0},
         {2, 1, 0, 0, 1, 2}, {0, 1, 0, 1, 0, 1}},
        // Each of these would add a record (and so be refused for the counts) if it
        // matched: words that begin with a keyword's letters, other cases, and words
        // too long for the buffer whose pieces spell a keyword. The record after a
        // long word still counts.
        {"only whole keywords",
         "*MESH_VERTEX_LIST {\n*MESH_VERTEXNORMAL 0 9 9 9\n*MESH_TVERTLIST {\n*MESH_FACENORMAL 0 9 9 9\n"
         "*MESH_TFACELIST {\n*mesh_vertex 0 9 9 9\nMESH_VERTEX 0 9 9 9\n*MESH_VERTEX: 0 9 9 9\n" +
             std::string(79, 'x') + keyword + " 0 9 9 9\n" + std::string(200, 'y') + " *MESH_TVERT 0 0.5 0.5 0\n" +
             std::string(3 * 79, 'z') + keyword + " 0 8 8 8\n*MESH_VERTEX 0 1 2 3\n",
         1, 0, 1, {256, 512, 768}, {32768, 32768, 0}, {}, {}},
        // The words left unread fall back to the word loop and are skipped.
        {"unreadable numbers store zeros",
         "*MESH_VERTEX 0 1 2 3\n*MESH_VERTEX 1 4 five 6\n*MESH_VERTEX 2 7 8 9\n"
         "*MESH_FACE 0: A: 0 B: x C: 2\n*MESH_FACE 1: A: 2 B: 1 C: 0\n"
         "*MESH_TVERT 0 0.5 half 0\n*MESH_TFACE 0 1 0 ?\n*MESH_TFACE 1 0 0 0\n",
         3, 2, 1, {256, 512, 768, 0, 0, 0, 1792, 2048, 2304}, {0, 0, 0}, {0, 0, 0, 2, 1, 0}, {0, 0, 0, 0, 0, 0}},
        {"beyond 32 bits saturates", "*MESH_VERTEX 0 1e30 -1e30 nan\n*MESH_TVERT 0 40000 -inf 0\n", 1, 0, 1,
         {INT32_MAX, INT32_MIN, 0}, {INT32_MAX, INT32_MIN, 0}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mesh& m = meshfix::load(c.text, c.vertexCount, c.faceCount, c.texVertexCount);
        EXPECT_EQ(slots(m.vertices, 3 * m.vertexCount), c.vertices);
        EXPECT_EQ(slots(m.texVertices, 3 * m.texVertexCount), c.texVertices);
        EXPECT_EQ(slots(m.faces, 3 * m.faceCount), c.faces);
        EXPECT_EQ(slots(m.texFaces, 3 * m.faceCount), c.texFaces);
    }
}

TEST(MeshLoad, EmptyModelLoads) {
    Mesh& m = meshfix::load("*COMMENT \"nothing here\"\n", 0, 0, 0);
    EXPECT_EQ(m.vertexCount, 0);
    EXPECT_EQ(m.pitch, 150);
}

// Each refusal ends the process, so it runs in a child.
TEST(MeshRefusalDeathTest, FileThatBreaksItsCountsOrIndicesIsRefusedWithOneLine) {
    struct Case {
        const char* what;
        AseModel model;
        uint16_t vertices, faces, texVertices;
        std::string line;  // after "<file>: "
    };
    AseModel extraTexFace = triangle;
    extraTexFace.texFaces.push_back({0, 0, 0});
    AseModel wrongVertex = triangle;
    wrongVertex.faces = {{0, 1, 2}, {2, 3, 0}};
    wrongVertex.texFaces = {{0, 1, 2}, {0, 1, 2}};
    AseModel negativeTexVertex = triangle;
    negativeTexVertex.texFaces = {{-1, 1, 2}};
    const Case cases[] = {
        {"a vertex short", triangle, 4, 1, 3, "3 vertex records, expected 4\n"},
        {"a vertex over", triangle, 2, 1, 3, "3 vertex records, expected 2\n"},
        {"a face over", triangle, 3, 0, 3, "1 face records, expected 0\n"},
        {"a texture vertex short", triangle, 3, 1, 4, "3 texture vertex records, expected 4\n"},
        {"a texture face over", extraTexFace, 3, 1, 3, "2 texture face records, expected 1\n"},
        {"a corner past the vertices", wrongVertex, 3, 2, 3, "face 1 corner B is vertex 3, expected below 3\n"},
        {"a negative texture corner", negativeTexVertex, 3, 1, 3,
         "texture face 0 corner A is texture vertex 65535, expected below 3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = meshfix::writeText("refused.ase", c.model.text());
        EXPECT_EXIT(Mesh(path.c_str(), meshfix::indexTexture().c_str(), &fixtures::testScreen(), c.vertices,
                         c.faces, c.texVertices),
                    ::testing::ExitedWithCode(1), ::testing::Eq(path + ": " + c.line));
    }
}

TEST(MeshRefusalDeathTest, TextureThatIsNot256By256IsRefusedWithOneLine) {
    const std::string ase = meshfix::writeText("fine.ase", triangle.text());
    for (auto [w, h] : {std::pair{128, 256}, std::pair{256, 255}, std::pair{512, 128}}) {
        const std::string texture = fixtures::writePicture("small.png", w, h, std::vector<uint16_t>(w * h, 7));
        EXPECT_EXIT(Mesh(ase.c_str(), texture.c_str(), &fixtures::testScreen(), 3, 1, 3),
                    ::testing::ExitedWithCode(1),
                    ::testing::Eq(texture + ": texture is " + std::to_string(w) + " x " + std::to_string(h) +
                                  ", expected 256 x 256\n"));
    }
}

TEST(MeshRefusalDeathTest, MissingModelOrTextureEndsSilently) {
    const std::string ase = meshfix::writeText("fine.ase", triangle.text());
    const std::string missing = fixtures::tempDir() + "/no-such-file";
    const char* texture = meshfix::indexTexture().c_str();
    EXPECT_EXIT(Mesh(missing.c_str(), texture, &fixtures::testScreen(), 3, 1, 3),
                ::testing::ExitedWithCode(1), ::testing::Eq(std::string()));
    EXPECT_EXIT(Mesh(ase.c_str(), missing.c_str(), &fixtures::testScreen(), 3, 1, 3),
                ::testing::ExitedWithCode(1), ::testing::Eq(std::string()));
}

#ifndef _WIN32
// In a forked child, as the game runs it: Linux only (Windows has no fork).
// The game checks the texture's length, as the pictures', before the model loads it.
TEST(MeshLoad, TextureIsCheckedAgainstTheGivenSize) {
    const std::string ase = meshfix::writeText("sized.ase", triangle.text());
    const std::string texture = meshfix::indexTexture();
    const auto size = std::filesystem::file_size(texture);
    const auto run = [&](uint32_t expected) {
        return fixtures::runChild(
            [&] { Mesh(ase.c_str(), checkedFile({texture.c_str(), expected}), &fixtures::testScreen(), 3, 1, 3); });
    };
    const fixtures::ChildResult right = run(uint32_t(size));
    EXPECT_EQ(right.status, 0);
    EXPECT_EQ(right.out, texture + " " + std::to_string(size) + "\n");
    const fixtures::ChildResult wrong = run(uint32_t(size + 1));
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.out, texture + " " + std::to_string(size) + "\n");
}
#endif

}  // namespace
