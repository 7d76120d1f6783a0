// One ASE text through the model loader the way the game reads its model, and an
// accepted model drawn at a spread of views into a screen buffer of exactly
// 320 x 240 pixels. Shared by the fuzzer and the test that replays its corpus.
#pragma once
#include "gfx/tables.h"
#include "mesh/mesh.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace asefuzz {

// A copy of `like` (its texture and view) with record arrays of its own for the
// given counts, drawing into a private buffer that a sanitizer fences exactly.
inline Mesh withCounts(const Mesh& like, uint16_t vertexCount, uint16_t faceCount, uint16_t texVertexCount) {
    Mesh m = like;
    Screen* own = new Screen(*like.screen);
    own->pixels = new uint16_t[size_t(own->width) * own->height]();
    m.screen = own;
    m.vertices = new int32_t[3 * size_t(vertexCount)]();
    m.faces = new uint16_t[3 * size_t(faceCount)]();
    m.texVertices = new int32_t[3 * size_t(texVertexCount)]();
    m.texFaces = new uint16_t[3 * size_t(faceCount)]();
    m.projX = new int16_t[vertexCount]();
    m.projY = new int16_t[vertexCount]();
    m.vertexCount = vertexCount;
    m.faceCount = faceCount;
    m.texVertexCount = texVertexCount;
    return m;
}

// Reads text into mesh; returns the refusal, or "" after drawing the accepted
// model: presents tumble through every angle and fall past every screen edge.
inline std::string exercise(Mesh& mesh, const uint8_t* data, size_t size) {
    static const char blank = ' ';  // fmemopen refuses an empty buffer; a blank reads the same
    FILE* f = size ? fmemopen(const_cast<uint8_t*>(data), size, "r") : fmemopen(const_cast<char*>(&blank), 1, "r");
    if (!f) return "cannot open the text";
    const std::string refusal = mesh.readAse(f);
    std::fclose(f);
    if (!refusal.empty()) return refusal;

    static const struct {
        int16_t pitch, yaw, depth, centerX, centerY;
    } views[] = {{150, 0, -400, 159, 119}, {0, 0, -50, 0, 0},         {314, 471, -50, 319, 239},
                 {100, 200, -50, -40, 260}, {-700, 32000, -50, 360, -30}, {471, 157, -8, 160, 120}};
    for (const auto& v : views) {
        mesh.pitch = v.pitch;
        mesh.yaw = v.yaw;
        mesh.depth = v.depth;
        mesh.centerX = v.centerX;
        mesh.centerY = v.centerY;
        mesh.transform();
        mesh.drawTextured();
        mesh.drawFlat(31, 63, 31);
        mesh.plotVertices();
    }
    return "";
}

}  // namespace asefuzz
