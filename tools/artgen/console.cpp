// The present's model: 28 vertices, 12 + 12 faces on front and back and 28 on
// the edge band, 52 in all. Front, back and the seven pieces of the edge band
// each have their own texture vertices: 14 + 14 + 7 * 6 = 70.
#include "artgen.h"
#include "console.h"

#include <cmath>
#include <cstdio>

namespace {

struct Face {
    int v[3], t[3];  // vertex and texture-vertex corners A, B, C
};
struct TexPoint {
    float col, row;  // continuous picture coordinates, rows from the top
};

struct Vec {
    float x, y, z;
};
struct ConsoleModel {
    std::vector<Vec> vertices;
    std::vector<TexPoint> tverts;
    std::vector<Face> faces;
};
Vec sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

ConsoleModel buildConsole() {
    ConsoleModel m;
    // Outline: the right half circle from the top (z = -radius) round to the
    // bottom, then the left one from the bottom back up: clockwise on screen.
    float ox[outlinePoints], oz[outlinePoints];
    for (int i = 0; i < 7; i++) {
        float a = -pi / 2 + pi * i / 6;
        ox[i] = halfFlat + radius * std::cos(a), oz[i] = radius * std::sin(a);
        ox[7 + i] = -halfFlat - radius * std::cos(a), oz[7 + i] = -radius * std::sin(a);
    }
    for (int side = 0; side < 2; side++)
        for (int i = 0; i < outlinePoints; i++)
            m.vertices.push_back({ox[i], side ? halfDepth : -halfDepth, oz[i]});

    for (int i = 0; i < outlinePoints; i++) m.tverts.push_back({frontCol(ox[i]), frontRow(oz[i])});
    for (int i = 0; i < outlinePoints; i++) m.tverts.push_back({backCol(ox[i]), backRow(oz[i])});
    // Edge band: strip s covers the outline's segments 2s and 2s + 1.
    for (int s = 0; s < strips; s++)
        for (int k = 0; k < 3; k++) {
            m.tverts.push_back({bandCol(2 * s + k), bandRow(-halfDepth)});
            m.tverts.push_back({bandCol(2 * s + k), bandRow(halfDepth)});
        }

    // Front and back: a zigzag between the right half circle (0..6, top down)
    // and the left one (13..7, top down), which keeps the triangles fat.
    for (int side = 0; side < 2; side++) {
        int r = 0, l = 13;
        const int v0 = side * outlinePoints, t0 = side * outlinePoints;
        while (r < 6 || l > 7) {
            if (r < 6 && (13 - l >= r || l == 7)) {
                m.faces.push_back({{v0 + r, v0 + r + 1, v0 + l}, {t0 + r, t0 + r + 1, t0 + l}});
                r++;
            } else {
                m.faces.push_back({{v0 + l, v0 + r, v0 + l - 1}, {t0 + l, t0 + r, t0 + l - 1}});
                l--;
            }
        }
    }
    // The edge band: two triangles per segment of the outline.
    for (int i = 0; i < outlinePoints; i++) {
        const int j = (i + 1) % outlinePoints, s = i / 2, k = i % 2;
        const int fi = i, fj = j, bi = outlinePoints + i, bj = outlinePoints + j;
        const int t = 2 * outlinePoints + 6 * s + 2 * k;  // front corner of point i in its strip
        m.faces.push_back({{fi, bi, fj}, {t, t + 1, t + 2}});
        m.faces.push_back({{fj, bi, bj}, {t + 2, t + 1, t + 3}});
    }

    // Wind every face outward: its corners then run clockwise on the screen
    // whenever it faces the eye, whatever the rotation.
    for (Face& f : m.faces) {
        Vec a = m.vertices[f.v[0]], b = m.vertices[f.v[1]], c = m.vertices[f.v[2]];
        Vec centre = {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
        if (dot(cross(sub(b, a), sub(c, a)), centre) < 0) {
            std::swap(f.v[1], f.v[2]);
            std::swap(f.t[1], f.t[2]);
        }
    }
    return m;
}

}  // namespace

std::string makeConsoleModel() {
    const ConsoleModel m = buildConsole();
    std::string out;
    char line[200];
    auto put = [&](const char* s) { out += s; };
    put("*3DSMAX_ASCIIEXPORT\t200\n");
    put("*COMMENT \"SNOWTREK present: a handheld console, made by tools/artgen\"\n");
    put("*SCENE {\n\t*SCENE_FILENAME \"gp2x.max\"\n\t*SCENE_FIRSTFRAME 0\n\t*SCENE_LASTFRAME 100\n"
        "\t*SCENE_FRAMESPEED 30\n\t*SCENE_TICKSPERFRAME 160\n"
        "\t*SCENE_BACKGROUND_STATIC 0.0000\t0.0000\t0.0000\n\t*SCENE_AMBIENT_STATIC 0.0000\t0.0000\t0.0000\n}\n");
    put("*MATERIAL_LIST {\n\t*MATERIAL_COUNT 1\n\t*MATERIAL 0 {\n\t\t*MATERIAL_NAME \"console\"\n"
        "\t\t*MATERIAL_CLASS \"Standard\"\n\t\t*MATERIAL_AMBIENT 0.5880\t0.5880\t0.5880\n"
        "\t\t*MATERIAL_DIFFUSE 0.5880\t0.5880\t0.5880\n\t\t*MATERIAL_SPECULAR 0.9000\t0.9000\t0.9000\n"
        "\t\t*MAP_DIFFUSE {\n\t\t\t*MAP_NAME \"console skin\"\n\t\t\t*MAP_CLASS \"Bitmap\"\n"
        "\t\t\t*BITMAP \"gp2xtex.png\"\n\t\t\t*UVW_U_OFFSET 0.0000\n\t\t\t*UVW_V_OFFSET 0.0000\n"
        "\t\t\t*UVW_U_TILING 1.0000\n\t\t\t*UVW_V_TILING 1.0000\n\t\t}\n\t}\n}\n");
    put("*GEOMOBJECT {\n\t*NODE_NAME \"gp2x\"\n\t*NODE_TM {\n\t\t*NODE_NAME \"gp2x\"\n"
        "\t\t*TM_ROW0 1.0000\t0.0000\t0.0000\n\t\t*TM_ROW1 0.0000\t1.0000\t0.0000\n"
        "\t\t*TM_ROW2 0.0000\t0.0000\t1.0000\n\t\t*TM_ROW3 0.0000\t0.0000\t0.0000\n\t}\n");
    std::snprintf(line, sizeof line, "\t*MESH {\n\t\t*TIMEVALUE 0\n\t\t*MESH_NUMVERTEX %zu\n\t\t*MESH_NUMFACES %zu\n",
                  m.vertices.size(), m.faces.size());
    put(line);
    put("\t\t*MESH_VERTEX_LIST {\n");
    for (size_t i = 0; i < m.vertices.size(); i++) {
        const auto& v = m.vertices[i];
        std::snprintf(line, sizeof line, "\t\t\t*MESH_VERTEX %4zu\t%.4f\t%.4f\t%.4f\n", i, v.x, v.y, v.z);
        put(line);
    }
    put("\t\t}\n\t\t*MESH_FACE_LIST {\n");
    for (size_t i = 0; i < m.faces.size(); i++) {
        const auto& f = m.faces[i];
        std::snprintf(line, sizeof line,
                      "\t\t\t*MESH_FACE %4zu:    A: %4d B: %4d C: %4d AB:    1 BC:    1 CA:    1\t "
                      "*MESH_SMOOTHING 1 \t*MESH_MTLID 0\n",
                      i, f.v[0], f.v[1], f.v[2]);
        put(line);
    }
    std::snprintf(line, sizeof line, "\t\t}\n\t\t*MESH_NUMTVERTEX %zu\n\t\t*MESH_TVERTLIST {\n", m.tverts.size());
    put(line);
    // Picture column c and row r (from the top) as the game's u and v.
    for (size_t i = 0; i < m.tverts.size(); i++) {
        const auto& t = m.tverts[i];
        std::snprintf(line, sizeof line, "\t\t\t*MESH_TVERT %4zu\t%.6f\t%.6f\t0.0000\n", i, t.col / 256,
                      (257 - t.row) / 256);
        put(line);
    }
    std::snprintf(line, sizeof line, "\t\t}\n\t\t*MESH_NUMTVFACES %zu\n\t\t*MESH_TFACELIST {\n", m.faces.size());
    put(line);
    for (size_t i = 0; i < m.faces.size(); i++) {
        const auto& f = m.faces[i];
        std::snprintf(line, sizeof line, "\t\t\t*MESH_TFACE %4zu\t%d\t%d\t%d\n", i, f.t[0], f.t[1], f.t[2]);
        put(line);
    }
    put("\t\t}\n\t}\n\t*PROP_MOTIONBLUR 0\n\t*PROP_CASTSHADOW 1\n\t*PROP_RECVSHADOW 1\n\t*MATERIAL_REF 0\n}\n");
    return out;
}
