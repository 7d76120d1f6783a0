// What the model's tests share: small ASE files written the way a modelling tool
// exports them, a texture whose every texel holds its own index, and meshes loaded
// from them that stay alive for the whole test program.
#pragma once
#include "fixtures.h"
#include "mesh/mesh.h"

#include <array>
#include <sstream>
#include <string>
#include <vector>

namespace meshfix {

struct AseModel {
    std::vector<std::array<double, 3>> vertices;  // model units
    std::vector<std::array<int, 3>> faces;
    std::vector<std::array<double, 2>> texVertices;
    std::vector<std::array<int, 3>> texFaces;

    // The layout of a 3ds Max export, list headers and counts included, so that
    // the loader meets the words it has to skip.
    std::string text() const {
        std::ostringstream s;
        s.precision(10);  // enough for every 8.8 value the tests write
        s << "*3DSMAX_ASCIIEXPORT\t200\n*COMMENT \"test model\"\n*GEOMOBJECT {\n"
          << "\t*NODE_NAME \"Box01\"\n\t*MESH {\n\t\t*TIMEVALUE 0\n"
          << "\t\t*MESH_NUMVERTEX " << vertices.size() << "\n\t\t*MESH_NUMFACES " << faces.size()
          << "\n\t\t*MESH_VERTEX_LIST {\n";
        for (size_t i = 0; i < vertices.size(); i++)
            s << "\t\t\t*MESH_VERTEX " << i << "\t" << vertices[i][0] << "\t" << vertices[i][1] << "\t"
              << vertices[i][2] << "\n";
        s << "\t\t}\n\t\t*MESH_FACE_LIST {\n";
        for (size_t i = 0; i < faces.size(); i++)
            s << "\t\t\t*MESH_FACE " << i << ": A: " << faces[i][0] << " B: " << faces[i][1]
              << " C: " << faces[i][2] << " AB: 1 BC: 1 CA: 0\t *MESH_SMOOTHING 1\t*MESH_MTLID 0\n";
        s << "\t\t}\n\t\t*MESH_NUMTVERTEX " << texVertices.size() << "\n\t\t*MESH_TVERTLIST {\n";
        for (size_t i = 0; i < texVertices.size(); i++)
            s << "\t\t\t*MESH_TVERT " << i << "\t" << texVertices[i][0] << "\t" << texVertices[i][1]
              << "\t0.0000\n";
        s << "\t\t}\n\t\t*MESH_NUMTVFACES " << texFaces.size() << "\n\t\t*MESH_TFACELIST {\n";
        for (size_t i = 0; i < texFaces.size(); i++)
            s << "\t\t\t*MESH_TFACE " << i << "\t" << texFaces[i][0] << "\t" << texFaces[i][1] << "\t"
              << texFaces[i][2] << "\n";
        s << "\t\t}\n\t}\n}\n";
        return s.str();
    }
};

// Writes text as a file of the test program's own directory; returns its path.
inline std::string writeText(const std::string& name, const std::string& text) {
    const std::string path = fixtures::tempDir() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) std::abort();
    std::fputs(text.c_str(), f);
    std::fclose(f);
    return path;
}

// 256 x 256 texels, each holding its own index y × 256 + x, so that a drawn pixel
// tells which texel it was read from.
inline const std::string& indexTexture() {
    static const std::string path = [] {
        std::vector<uint16_t> texels(65536);
        for (size_t i = 0; i < texels.size(); i++) texels[i] = uint16_t(i);
        return fixtures::writePicture("index-texture.png", 256, 256, texels);
    }();
    return path;
}

// Meshes are never destroyed; keeping them reachable keeps leak checkers quiet.
inline Mesh& keep(Mesh* mesh) {
    static std::vector<Mesh*>& all = *new std::vector<Mesh*>;
    all.push_back(mesh);
    return *mesh;
}

inline Mesh& load(const std::string& aseText, uint16_t vertexCount, uint16_t faceCount,
                  uint16_t texVertexCount, const std::string& texture = indexTexture()) {
    static int files = 0;
    const std::string ase = writeText("model" + std::to_string(files++) + ".ase", aseText);
    return keep(new Mesh(ase.c_str(), texture.c_str(), &fixtures::testScreen(), vertexCount, faceCount,
                         texVertexCount));
}

inline Mesh& load(const AseModel& m) {
    return load(m.text(), uint16_t(m.vertices.size()), uint16_t(m.faces.size()),
                uint16_t(m.texVertices.size()));
}

}  // namespace meshfix
