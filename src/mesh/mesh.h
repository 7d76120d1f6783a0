// A textured triangle model in integer fixed point, with the view settings it is
// rotated, projected and rasterised with.
#pragma once
#include "gfx/image.h"
#include "gfx/screen.h"

#include <cstdint>
#include <cstdio>
#include <string>

struct Mesh {
    Image* texture;  // 256 x 256, owned
    Screen* screen;  // not owned
    int16_t pitch;   // rotation about the model's x axis, hundredths of a radian
    int16_t yaw;     // rotation about the model's z axis
    int16_t offsetX;
    int16_t offsetY;
    int16_t centerX;
    int16_t centerY;
    int16_t depth;         // the eye's position on the depth axis, model units
    int32_t* vertices;     // x, y, z per vertex, 8.8
    uint16_t* faces;       // corners A, B, C per face
    int32_t* texVertices;  // u, v, 0 per texture vertex, 16.16
    uint16_t* texFaces;    // texture corners A, B, C per face
    int16_t* projX;
    int16_t* projY;
    uint16_t vertexCount;
    uint16_t faceCount;
    uint16_t texVertexCount;
    uint16_t clipRight;
    uint16_t clipLeft;
    uint16_t clipBottom;
    uint16_t clipTop;
    // 0 when the last transform met a vertex at or behind the eye: projX/projY then
    // mean nothing, and the drawing operations leave the screen alone until a
    // transform succeeds again.
    uint8_t projected;

    // Loads the texture and the model, which must hold exactly the counts given.
    // Any failure ends the process with status 1; a model that breaks the counts
    // or its indices says why on stderr.
    Mesh(const char* aseFile, const char* textureFile, Screen* screen, uint16_t vertexCount,
         uint16_t faceCount, uint16_t texVertexCount);

    // Reads the records of an open ASE file into the arrays. Returns "" for a file
    // that holds exactly the counts with every corner in range, otherwise the
    // reason it is refused, as one line without the file's name.
    std::string readAse(FILE* f);

    void transform();
    void drawTextured();
    void texturedSpan(int32_t xa, int32_t y, int32_t ua, int32_t va, int32_t xb, int32_t ub, int32_t vb);

    // Debugging aids, in the drawing aids library, which the game does not link.
    void plotVertices();
    void drawFlat(int32_t red, int32_t green, int32_t blue);
    void flatSpan(int32_t xa, int32_t xb, int32_t y, int32_t red, int32_t green, int32_t blue);
};
