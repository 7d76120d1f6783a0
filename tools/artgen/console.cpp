// The falling present: a handheld console as a closed slab with rounded ends.
// Its outline in the x-z plane has 14 points (two half circles of 7), front and
// back at y = -/+ halfDepth: 28 vertices, 12 + 12 faces on front and back and
// 28 on the edge band, 52 in all. The eye looks along +y, x runs to the right
// and z down the screen, so the front faces -y.
//
// Texture (256 x 256, rows counted from the top; the game's V runs up from the
// bottom row): the front in rows 2..144, the back in rows 149..219, the edge
// band in rows 226..254. Front, back and the seven pieces of the edge band each
// have their own texture vertices: 14 + 14 + 7 * 6 = 70.
#include "artgen.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr float pi = 3.14159265f;
constexpr float halfFlat = 1.6f, radius = 2.1f, halfDepth = 0.7f;
constexpr float halfWidth = halfFlat + radius;
constexpr int strips = 7;
constexpr int outlinePoints = 14;

struct Face {
    int v[3], t[3];  // vertex and texture-vertex corners A, B, C
};
struct TexPoint {
    float col, row;  // continuous picture coordinates, rows from the top
};

// Texture placement of the three regions, as continuous picture coordinates.
float frontCol(float x) { return 2 + 252 * (x + halfWidth) / (2 * halfWidth); }
float frontRow(float z) { return 2 + 142 * (z + radius) / (2 * radius); }
float backCol(float x) { return 2 + 252 * (halfWidth - x) / (2 * halfWidth); }  // seen from behind
float backRow(float z) { return 149 + 70 * (z + radius) / (2 * radius); }
float bandCol(int k) { return 4 + 248.0f * k / outlinePoints; }
float bandRow(float y) { return 226 + 28 * (y + halfDepth) / (2 * halfDepth); }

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

namespace {

constexpr uint16_t body = rgb(156, 164, 188), bodyDark = rgb(120, 126, 150), rim = rgb(32, 32, 56);

// Inside the rounded outline, with a margin (model units) kept for the rim.
bool insideOutline(float x, float z, float margin) {
    float dx = std::fabs(x) - halfFlat;
    float r = radius - margin;
    return dx <= 0 ? std::fabs(z) <= r : dx * dx + z * z <= r * r;
}

uint16_t frontAt(float x, float z, int c, int r) {
    if (!insideOutline(x, z, 0.24f)) return rim;  // a dark edge that survives shrinking to 30 pixels
    auto near = [&](float cx, float cz, float rr) { return std::hypot(x - cx, z - cz) <= rr; };
    // The screen in its black bezel: a tiny snowy night with a star.
    if (std::fabs(x) <= 1.55f && z >= -1.45f && z <= 1.15f) {
        if (std::fabs(x) > 1.35f || z < -1.25f || z > 0.95f) return rgb(30, 30, 44);
        float hill = 0.45f - 0.25f * std::cos(x * 2.2f);
        if (z > hill) return rgb(240, 246, 255);
        if (near(0.6f, -0.6f, 0.22f)) return rgb(255, 230, 90);
        return dither(rgb(40, 90, 200), rgb(90, 150, 240), (z + 1.25f) / 1.6f, c, r);
    }
    // The stick on the left: a dark well round a grey cap.
    if (near(-2.65f, -0.35f, 0.78f)) {
        if (near(-2.65f, -0.35f, 0.5f)) return near(-2.8f, -0.5f, 0.18f) ? rgb(170, 170, 184) : rgb(96, 96, 112);
        return rgb(44, 44, 60);
    }
    // Four coloured buttons on the right, in a diamond.
    const struct {
        float x, z;
        uint16_t c;
    } buttons[4] = {{2.65f, -0.95f, rgb(250, 210, 40)}, {3.25f, -0.35f, rgb(232, 52, 52)},
                    {2.65f, 0.25f, rgb(40, 170, 80)},   {2.05f, -0.35f, rgb(60, 110, 240)}};
    for (const auto& b : buttons)
        if (near(b.x, b.z, 0.34f)) {
            if (!near(b.x, b.z, 0.26f)) return rim;
            return near(b.x - 0.08f, b.z - 0.08f, 0.1f) ? rgb(255, 255, 255) : b.c;
        }
    // Start and select under the screen, speaker holes at the bottom left.
    if ((near(-0.35f, 1.55f, 0.14f) || near(0.35f, 1.55f, 0.14f))) return rgb(60, 60, 80);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 2; j++)
            if (near(-2.9f + 0.25f * i, 1.0f + 0.25f * j, 0.07f)) return rgb(80, 80, 96);
    // A soft shine across the upper half.
    float shine = z < -1.6f ? 1.0f : 0.0f;
    return dither(body, rgb(200, 206, 224), shine, c, r);
}

uint16_t backAt(float x, float z, int c, int r) {
    (void)c, (void)r;
    if (!insideOutline(x, z, 0.24f)) return rim;
    // A ribbon across the back: it is a present after all.
    if (std::fabs(x) < 0.22f || std::fabs(z) < 0.22f) return std::fabs(x) < 0.08f || std::fabs(z) < 0.08f ? rgb(176, 20, 40) : rgb(228, 44, 60);
    if (std::fabs(x) <= 2.4f && std::fabs(z) <= 1.4f && (std::fabs(std::fabs(x) - 2.4f) < 0.09f || std::fabs(std::fabs(z) - 1.4f) < 0.09f))
        return rgb(100, 104, 120);  // the battery lid
    return bodyDark;
}

uint16_t bandAt(int c, float y) {
    if (std::fabs(y) > halfDepth - 0.2f) return rim;
    float k = (c - 4) * outlinePoints / 248.0f;  // position round the outline, 0..14
    // Shoulder buttons on the upper rounded corners (segments 0 and 12).
    if (std::fabs(y) < 0.35f && ((k > 0.1f && k < 1.4f) || (k > 12.6f && k < 13.9f))) return rgb(70, 70, 90);
    if (std::fabs(y) < 0.05f) return rgb(120, 124, 140);  // the seam between the two shells
    return rgb(140, 146, 170);
}

}  // namespace

Picture makeConsoleTexture() {
    Picture p("gp2xtex.png", 256, 256);
    p.pixels.assign(256 * 256, rim);
    for (int r = 0; r < 256; r++)
        for (int c = 0; c < 256; c++) {
            float u = c + 0.5f, v = r + 0.5f;
            uint16_t& out = p.pixels[size_t(r) * 256 + c];
            if (v < 146) {
                float x = (u - 2) / 252 * 2 * halfWidth - halfWidth, z = (v - 2) / 142 * 2 * radius - radius;
                out = frontAt(x, z, c, r);
            } else if (v >= 147 && v < 222) {
                float x = halfWidth - (u - 2) / 252 * 2 * halfWidth, z = (v - 149) / 70 * 2 * radius - radius;
                out = backAt(x, z, c, r);
            } else if (v >= 224) {
                out = bandAt(c, (v - 226) / 28 * 2 * halfDepth - halfDepth);
            }
        }
    return p;
}
