// Loading the model: a small subset of the ASE text format, converted once into
// fixed point so that nothing after start-up needs floating point.
#include "mesh/mesh.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int wordSize = 80;  // the longest word we keep, terminating zero included
constexpr uint16_t textureSide = 256;

enum class Word { none, fits, tooLong };

// Reads the next run of non-whitespace characters. A run longer than the buffer
// (ASE files carry long quoted paths) is consumed whole and reported as too long,
// so no piece of it can pass for a keyword.
Word readWord(FILE* f, char (&word)[wordSize]) {
    int c;
    do c = std::getc(f);
    while (c != EOF && std::isspace(c));
    if (c == EOF) return Word::none;
    int n = 0;
    bool tooLong = false;
    for (; c != EOF && !std::isspace(c); c = std::getc(f)) {
        if (n < wordSize - 1)
            word[n++] = char(c);
        else
            tooLong = true;
    }
    word[n] = 0;
    return tooLong ? Word::tooLong : Word::fits;
}

// value × scale in single precision, truncated toward zero. Numbers beyond the
// 32-bit range saturate and a NaN gives 0, instead of an undefined conversion.
int32_t toFixed(float value, float scale) {
    const float p = value * scale;
    if (std::isnan(p)) return 0;
    if (p >= 2147483648.0f) return INT32_MAX;
    if (p < -2147483648.0f) return INT32_MIN;
    return int32_t(p);
}

// Fills entry `records` of a table of three values per entry, if the table has room
// for it; extra records are only counted, so that the file can be refused with the
// number it really holds.
template <typename T>
void storeEntry(T* table, uint32_t& records, uint16_t capacity, T a, T b, T c) {
    if (records < capacity) {
        T* e = table + 3 * records;
        e[0] = a;
        e[1] = b;
        e[2] = c;
    }
    records++;
}

std::string countRefusal(const char* what, uint32_t found, uint32_t expected) {
    char line[96];
    std::snprintf(line, sizeof line, "%u %s, expected %u", found, what, expected);
    return line;
}

// Every corner of every face must name an existing entry of `kind`.
std::string cornerRefusal(const char* face, const uint16_t* corners, uint16_t faceCount, const char* kind,
                          uint16_t limit) {
    for (uint32_t i = 0; i < 3u * faceCount; i++) {
        if (corners[i] < limit) continue;
        char line[128];
        std::snprintf(line, sizeof line, "%s %u corner %c is %s %u, expected below %u", face, i / 3,
                      "ABC"[i % 3], kind, corners[i], limit);
        return line;
    }
    return "";
}

}  // namespace

Mesh::Mesh(const char* aseFile, const char* textureFile, Screen* scr, uint16_t vCount,
           uint16_t fCount, uint16_t tvCount)
    : texture(nullptr),
      screen(scr),
      pitch(150),
      yaw(0),
      offsetX(0),
      offsetY(0),
      centerX(159),
      centerY(119),
      depth(-400),
      vertices(new int32_t[3 * size_t(vCount)]()),
      faces(new uint16_t[3 * size_t(fCount)]()),
      texVertices(new int32_t[3 * size_t(tvCount)]()),
      texFaces(new uint16_t[3 * size_t(fCount)]()),
      projX(new int16_t[vCount]()),
      projY(new int16_t[vCount]()),
      vertexCount(vCount),
      faceCount(fCount),
      texVertexCount(tvCount),
      clipRight(319),
      clipLeft(0),
      clipBottom(239),
      clipTop(0),
      projected(0) {
    // The rasterizer addresses the texture as 256 rows of 256 texels.
    texture = new Image(textureFile, screen);
    if (texture->width != textureSide || texture->height != textureSide) {
        std::fprintf(stderr, "%s: texture is %u x %u, expected %u x %u\n", textureFile, texture->width,
                     texture->height, textureSide, textureSide);
        std::exit(1);
    }

    FILE* f = std::fopen(aseFile, "r");
    if (!f) std::exit(1);
    const std::string refusal = readAse(f);
    if (!refusal.empty()) {
        std::fprintf(stderr, "%s: %s\n", aseFile, refusal.c_str());
        std::exit(1);
    }

    transform();
    std::fclose(f);
}

std::string Mesh::readAse(FILE* f) {
    // Records are taken in file order wherever they stand; the numbers written in
    // them are discarded. A record whose numbers do not parse still takes its
    // entry, as zeros, so that the counts below stay honest.
    uint32_t vertexRecords = 0, faceRecords = 0, texVertexRecords = 0, texFaceRecords = 0;
    char word[wordSize];
    Word got;
    while ((got = readWord(f, word)) != Word::none) {
        if (got == Word::tooLong) continue;
        if (std::strcmp(word, "*MESH_VERTEX") == 0) {
            float x, y, z;
            const bool ok = std::fscanf(f, "%*s %f %f %f", &x, &y, &z) == 3;
            storeEntry(vertices, vertexRecords, vertexCount, ok ? toFixed(x, 256.0f) : 0,
                       ok ? toFixed(y, 256.0f) : 0, ok ? toFixed(z, 256.0f) : 0);
        } else if (std::strcmp(word, "*MESH_FACE") == 0) {
            int a, b, c;
            const bool ok = std::fscanf(f, "%*s %*s %d %*s %d %*s %d", &a, &b, &c) == 3;
            storeEntry(faces, faceRecords, faceCount, uint16_t(ok ? a : 0), uint16_t(ok ? b : 0),
                       uint16_t(ok ? c : 0));
        } else if (std::strcmp(word, "*MESH_TVERT") == 0) {
            float u, v;
            const bool ok = std::fscanf(f, "%*s %f %f", &u, &v) == 2;
            storeEntry(texVertices, texVertexRecords, texVertexCount,
                       ok ? toFixed(u * 256.0f, 256.0f) : 0, ok ? toFixed(v * 256.0f, 256.0f) : 0, 0);
        } else if (std::strcmp(word, "*MESH_TFACE") == 0) {
            int a, b, c;
            const bool ok = std::fscanf(f, "%*s %d %d %d", &a, &b, &c) == 3;
            storeEntry(texFaces, texFaceRecords, faceCount, uint16_t(ok ? a : 0), uint16_t(ok ? b : 0),
                       uint16_t(ok ? c : 0));
        }
    }

    // The arrays are sized by the caller's counts: a file that disagrees, or whose
    // faces point past its own tables, would leave holes or send the rasterizer
    // outside them.
    if (vertexRecords != vertexCount) return countRefusal("vertex records", vertexRecords, vertexCount);
    if (faceRecords != faceCount) return countRefusal("face records", faceRecords, faceCount);
    if (texVertexRecords != texVertexCount)
        return countRefusal("texture vertex records", texVertexRecords, texVertexCount);
    if (texFaceRecords != faceCount) return countRefusal("texture face records", texFaceRecords, faceCount);
    const std::string corner = cornerRefusal("face", faces, faceCount, "vertex", vertexCount);
    if (!corner.empty()) return corner;
    return cornerRefusal("texture face", texFaces, faceCount, "texture vertex", texVertexCount);
}
