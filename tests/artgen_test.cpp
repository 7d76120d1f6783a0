// The art in data/ is what tools/artgen makes, loads through the game's own
// loaders with the sizes the game expects, and follows the layouts the game
// relies on: opaque hill rows, seamless layers, glyph cells, a snore clear of the
// status line, a closed model whose faces show exactly when they face the eye,
// and a present that is the same console from every side.
#include "datafiles.h"
#include "game/objects.h"
#include "fixtures.h"
#include "gfx/font.h"
#include "gfx/image.h"
#include "gfx/screen.h"
#include "gfx/sprite.h"
#include "gfx/tables.h"
#include "mesh/mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The dimensions the game's layouts need of each checked picture of the table.
struct Expected {
    const DataFile& file;
    int w, h;
};
const Expected pictures[] = {
    {dataFile("data/logo.png"), 318, 170},      {dataFile("data/santa.png"), 240, 88},
    {dataFile("data/nose.png"), 36, 18},        {dataFile("data/deer.png"), 72, 60},
    {dataFile("data/player.png"), 270, 80},     {dataFile("data/skis.png"), 280, 72},
    {dataFile("data/puff.png"), 324, 60},       {dataFile("data/hand.png"), 60, 24},
    {dataFile("data/zzzzz.png"), 100, 40},      {dataFile("data/horizon1.png"), 512, 64},
    {dataFile("data/horizon2.png"), 512, 64},   {dataFile("data/horizon3.png"), 512, 64},
    {dataFile("data/gp2xtex.png"), 256, 256},
};

Screen* screen() {
    static Screen* s = [] {
        buildTables();
        return new Screen(320, 240, 16);
    }();
    return s;
}

// Kept reachable to the end, as the game keeps its pictures.
Image* load(const char* file) {
    static std::vector<Image*>& kept = *new std::vector<Image*>;
    for (const Expected& e : pictures)
        if (std::string(e.file.name) == file) return kept.emplace_back(new Image(file, screen()));
    return nullptr;
}

}  // namespace

TEST(Artgen, RegeneratesEveryFileByteForByte) {
#ifdef _WIN32
    GTEST_SKIP() << "the files kept are compressed by libpng; the Windows build writes PNGs uncompressed";
#endif
    const fs::path tool = fs::path(SNOWTREK_BINARY_DIR) / "artgen";
    ASSERT_TRUE(fs::exists(tool)) << tool << " is not built";
    const fs::path out = fs::temp_directory_path() / ("artgen_test_" + std::to_string(::getpid()));
    fs::remove_all(out);
    fs::create_directories(out / "icons");
    fs::create_directories(out / "web");
    std::string cmd;
    for (const std::string& word : fixtures::ownProgram(tool.string())) cmd += word + " ";
    cmd += out.string() + " " + (out / "datafiles.h").string() + " " + (out / "art.png").string() + " " +
           (out / "icons").string() + " " + (out / "web").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    std::map<fs::path, fs::path> pairs = {{out / "datafiles.h", "src/datafiles.h"}, {out / "art.png", "docs/art.png"}};
    int dataFiles = 0;
    for (const auto& entry : fs::directory_iterator(out)) {
        const fs::path name = entry.path().filename();
        if (name != "datafiles.h" && name != "art.png" && name != "icons" && name != "web")
            pairs[entry.path()] = fs::path("data") / name, dataFiles++;
    }
    EXPECT_EQ(dataFiles, 15) << "twelve pictures, the glyph sheet, the model and its texture";
    int icons = 0;
    for (const auto& entry : fs::directory_iterator(out / "icons"))
        pairs[entry.path()] = fs::path("packaging/icons") / entry.path().filename(), icons++;
    EXPECT_EQ(icons, 6) << "the desktop icons at 32, 48, 64, 128 and 256 pixels, and Windows's holding them all";
    int webIcons = 0;
    for (const auto& entry : fs::directory_iterator(out / "web"))
        pairs[entry.path()] = fs::path("web") / entry.path().filename(), webIcons++;
    EXPECT_EQ(webIcons, 3) << "the web page's icons at 192 and 512 pixels and the maskable one";
    for (const auto& [made, kept] : pairs) {
        ASSERT_TRUE(fs::exists(kept)) << kept << " is not checked in";
        EXPECT_TRUE(slurp(made) == slurp(kept)) << kept << " differs from what the generator makes";
    }
    fs::remove_all(out);
}

// The Windows icon's directory: an icon of five images, smallest first, each
// entry giving its side (0 for 256), 32 bits a pixel and exactly the bytes of
// the PNG icon of that size, laid end to end after the directory.
TEST(Artgen, WindowsIconHoldsEveryPngIconAsItIs) {
    const std::string ico = slurp("packaging/icons/snowtrek.ico");
    const auto u8 = [&](size_t at) { return uint32_t(uint8_t(ico.at(at))); };
    const auto u16 = [&](size_t at) { return u8(at) | u8(at + 1) << 8; };
    const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    ASSERT_GE(ico.size(), 6u);
    EXPECT_EQ(u16(0), 0u);
    EXPECT_EQ(u16(2), 1u) << "an icon, not a cursor";
    ASSERT_EQ(u16(4), 5u);
    size_t next = 6 + 16 * 5;
    const int sides[] = {32, 48, 64, 128, 256};
    for (size_t i = 0; i < 5; i++) {
        const size_t entry = 6 + 16 * i;
        const std::string png = slurp("packaging/icons/snowtrek-" + std::to_string(sides[i]) + ".png");
        EXPECT_EQ(u8(entry), uint32_t(sides[i] % 256)) << sides[i];
        EXPECT_EQ(u8(entry + 1), uint32_t(sides[i] % 256)) << sides[i];
        EXPECT_EQ(u16(entry + 4), 1u) << "planes";
        EXPECT_EQ(u16(entry + 6), 32u) << "bits a pixel";
        ASSERT_EQ(u32(entry + 8), png.size()) << sides[i];
        ASSERT_EQ(u32(entry + 12), next) << sides[i];
        EXPECT_TRUE(ico.compare(next, png.size(), png) == 0) << "the " << sides[i] << "-pixel image";
        next += png.size();
    }
    EXPECT_EQ(ico.size(), next) << "nothing after the last image";
}

TEST(Artgen, EveryPictureLoadsWithItsCheckedSizeAndDimensions) {
    for (const Expected& e : pictures) {
        ASSERT_EQ(fs::file_size(e.file.name), e.file.size) << e.file.name << ": src/datafiles.h is stale";
        Image* img = load(e.file.name);
        EXPECT_EQ(img->width, e.w) << e.file.name;
        EXPECT_EQ(img->height, e.h) << e.file.name;
    }
    Font font("data/font.png", screen(), 7, 8);
    EXPECT_GE(font.image->width, 128);
    EXPECT_GE(font.image->height, 54);
}

// The table names every file of data/ once, and no other; each exists, and the
// checked ones (a length above 0) are the pictures whose dimensions are known here.
TEST(Artgen, TheTableListsExactlyTheFilesOfData) {
    std::set<std::string> inFolder, inTable, checked, dimensioned;
    for (const auto& entry : fs::directory_iterator("data")) inFolder.insert("data/" + entry.path().filename().string());
    for (const DataFile& f : dataFiles) {
        EXPECT_TRUE(inTable.insert(f.name).second) << f.name << " twice";
        if (f.size) checked.insert(f.name);
    }
    for (const Expected& e : pictures) dimensioned.insert(e.file.name);
    EXPECT_EQ(inTable, inFolder);
    EXPECT_EQ(checked, dimensioned);
}

TEST(Artgen, LayersKeyWhereTheGameExpectsAndWrapSeamlessly) {
    Image* layers[3] = {load("data/horizon1.png"), load("data/horizon2.png"), load("data/horizon3.png")};
    auto keyed = [](Image* img, int x, int y) { return img->pixels[y * img->width + x] == 0xF81F; };
    int keys[3] = {};
    for (int i = 0; i < 3; i++)
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 512; x++) keys[i] += keyed(layers[i], x, y);
    EXPECT_EQ(keys[0], 0) << "layer 1 is copied without a key: magenta would show";
    EXPECT_GT(keys[1], 0);
    EXPECT_GT(keys[2], 0);
    for (int y = 16; y < 64; y++)
        for (int x = 0; x < 512; x++)
            ASSERT_FALSE(keyed(layers[1], x, y)) << "layer 2 must be opaque in rows 16..63, hole at " << x << "," << y;
    // Where column 511 meets column 0 the shapes carry on: the edge between them
    // changes no more than the roughest pair of neighbouring columns inside.
    for (Image* img : {layers[1], layers[2]}) {
        auto changes = [&](int a, int b) {
            int n = 0;
            for (int y = 0; y < 64; y++) n += keyed(img, a, y) != keyed(img, b, y);
            return n;
        };
        int roughest = 0;
        for (int x = 0; x < 511; x++) roughest = std::max(roughest, changes(x, x + 1));
        EXPECT_LE(changes(511, 0), roughest);
    }
    // Layer 1's top row meets the black band above it.
    for (int x = 0; x < 512; x++) ASSERT_LT(layers[0]->pixels[x] & 0x7BEF, 0x1000) << "column " << x;
}

TEST(Artgen, GlyphsStayInsideTheShownBoxWithALightFillAndDarkRing) {
    Font font("data/font.png", screen(), 7, 8);
    const Image* s = font.image;
    for (int g = 0; g < 91; g++) {
        const int cx = 8 * (g & 15), cy = 9 * (g >> 4);
        int light = 0, dark = 0;
        for (int y = 0; y < 9; y++)
            for (int x = 0; x < 8; x++) {
                uint16_t v = s->pixels[(cy + y) * s->width + cx + x];
                if (x == 0 || x == 7 || y == 0) {
                    EXPECT_EQ(v, 0) << "code " << g + 32 << " draws outside the shown box at " << x << "," << y;
                    continue;
                }
                if (v == 0) continue;
                int sum = (v >> 11) + ((v >> 6) & 31) + (v & 31);
                (sum > 60 ? light : dark)++;
            }
        if (g == 0) {
            EXPECT_EQ(light + dark, 0) << "the blank draws nothing";
        } else {
            EXPECT_GT(light, 0) << "code " << g + 32;
            EXPECT_GT(dark, light / 2) << "code " << g + 32 << " needs its dark ring";
        }
    }
}

// The rows a drawing changes on a screen filled with a colour no picture uses.
struct InkedRows {
    int top = 240, bottom = -1;
};
template <typename Draw>
InkedRows inkedRows(Draw draw) {
    constexpr uint16_t paper = 0xF81F;
    Screen* s = screen();
    std::fill(s->pixels, s->pixels + 320 * 240, paper);
    draw();
    InkedRows rows;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            if (s->pixels[y * 320 + x] != paper) {
                rows.top = std::min(rows.top, y);
                rows.bottom = std::max(rows.bottom, y);
            }
    return rows;
}

// The snore is drawn at (130 + 10 * frame, 15), under the status line at (10, 10)
// (the frame tests pin both places): every frame's ink, its faint last one too,
// starts at least two rows below the lowest row of the status text's outline, so
// one clear row always parts the "z" from the misses gauge.
TEST(Artgen, SnoreLeavesAClearRowUnderTheStatusLine) {
    Font font("data/font.png", screen(), 7, 8);
    int textBottom = -1;
    for (const char* status : {"score 000000   misses .....", "score 999999   misses XXXXX"})
        textBottom = std::max(textBottom, inkedRows([&] { font.drawText(10, 10, screen(), status); }).bottom);
    ASSERT_GE(textBottom, 10);
    Sprite snore(load("data/zzzzz.png"), 5);
    for (uint16_t f = 0; f < 5; f++) {
        const InkedRows z = inkedRows([&] { snore.draw(*screen(), f, int16_t(130 + 10 * f), 15); });
        ASSERT_LE(z.top, z.bottom) << "frame " << f << " draws nothing";
        EXPECT_GE(z.top, textBottom + 2) << "frame " << f << " meets the status line, whose outline ends at row "
                                         << textBottom;
    }
}

// The model as the game reads it: the four record kinds in file order, values
// converted the loader's way.
struct Model {
    std::vector<int32_t> v;  // 8.8
    std::vector<int> faces, tfaces;
    std::vector<float> tv;
};

Model readModel(const char* path) {
    std::ifstream f(path);
    Model m;
    std::string w, skip;
    while (f >> w) {
        if (w == "*MESH_VERTEX") {
            float x, y, z;
            f >> skip >> x >> y >> z;
            for (float c : {x, y, z}) m.v.push_back(int32_t(c * 256.0f));
        } else if (w == "*MESH_FACE") {
            int a, b, c;
            f >> skip >> skip >> a >> skip >> b >> skip >> c;
            m.faces.insert(m.faces.end(), {a, b, c});
        } else if (w == "*MESH_TVERT") {
            float u, t;
            f >> skip >> u >> t;
            m.tv.insert(m.tv.end(), {u, t});
        } else if (w == "*MESH_TFACE") {
            int a, b, c;
            f >> skip >> a >> b >> c;
            m.tfaces.insert(m.tfaces.end(), {a, b, c});
        }
    }
    return m;
}

TEST(Artgen, ModelIsAClosedSolidWithTheCountsTheGameLoads) {
    const Model m = readModel("data/gp2x.ase");
    ASSERT_EQ(m.v.size(), 3u * 28);
    ASSERT_EQ(m.faces.size(), 3u * 52);
    ASSERT_EQ(m.tv.size(), 2u * 70);
    ASSERT_EQ(m.tfaces.size(), 3u * 52);
    for (int i : m.faces) ASSERT_TRUE(i >= 0 && i < 28);
    for (int i : m.tfaces) ASSERT_TRUE(i >= 0 && i < 70);
    for (float t : m.tv) ASSERT_TRUE(t >= 0 && t <= 1);
    // Wound outward: a face's normal (B - A) x (C - A) points away from the
    // centre of the convex solid.
    double centre[3] = {};
    for (int i = 0; i < 28; i++)
        for (int k = 0; k < 3; k++) centre[k] += m.v[3 * i + k] / 28.0;
    for (int f = 0; f < 52; f++) {
        const int* c = &m.faces[3 * f];
        double p[3][3];
        for (int j = 0; j < 3; j++)
            for (int k = 0; k < 3; k++) p[j][k] = m.v[3 * c[j] + k];
        double u[3], v[3], mid[3];
        for (int k = 0; k < 3; k++) u[k] = p[1][k] - p[0][k], v[k] = p[2][k] - p[0][k], mid[k] = (p[0][k] + p[1][k] + p[2][k]) / 3 - centre[k];
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        EXPECT_GT(n[0] * mid[0] + n[1] * mid[1] + n[2] * mid[2], 0) << "face " << f << " is wound inward";
    }
    // Closed and consistently wound: every edge is met once in each direction.
    std::map<std::pair<int, int>, int> edges;
    for (size_t f = 0; f < 52; f++)
        for (int k = 0; k < 3; k++) edges[{m.faces[3 * f + k], m.faces[3 * f + (k + 1) % 3]}]++;
    for (const auto& [e, n] : edges) {
        EXPECT_EQ(n, 1) << e.first << "->" << e.second;
        EXPECT_EQ(edges.count({e.second, e.first}), 1u) << e.first << "->" << e.second << " has no partner";
    }
}

// At every angle, with the game's transform and its back-face test, a face is
// drawn when it faces the eye and skipped when it faces away; every vertex stays
// in front of the eye; and the console is about 24..32 pixels across.
TEST(Artgen, ModelFacesShowExactlyWhenTheyFaceTheEye) {
    buildTables();
    const Model m = readModel("data/gp2x.ase");
    ASSERT_EQ(m.v.size(), 3u * 28);
    const int depth = -50;
    int checked = 0;
    for (int pitch = 0; pitch < 628; pitch += 5)
        for (int yaw = 0; yaw < 628; yaw += 5) {
            const int32_t sp = sinTable[pitch], cp = cosTable[pitch], sw = sinTable[yaw], cw = cosTable[yaw];
            int32_t px[28], py[28];
            double rx[28], ry[28], rz[28];  // rotated: x across, y depth, z down
            for (int i = 0; i < 28; i++) {
                const int32_t x = m.v[3 * i], y = m.v[3 * i + 1], z = m.v[3 * i + 2];
                const int32_t y1 = ((cp * y) >> 8) - ((sp * z) >> 8), z1 = ((sp * y) >> 8) + ((cp * z) >> 8);
                const int32_t x2 = ((sw * y1) >> 8) + ((cw * x) >> 8), y2 = ((cw * y1) >> 8) - ((sw * x) >> 8);
                const int32_t d = y2 - 256 * depth;
                ASSERT_GT(d, 256 * 40) << "vertex " << i << " too near the eye";
                px[i] = ((51200 * x2) / d + 256 * 160) >> 8;
                py[i] = ((51200 * z1) / d + 256 * 120) >> 8;
                rx[i] = x2, ry[i] = y2, rz[i] = z1;
            }
            if (pitch == 314 && yaw == 314) {
                int lo = 999, hi = -999;
                for (int i = 0; i < 28; i++) lo = std::min(lo, px[i]), hi = std::max(hi, px[i]);
                EXPECT_GE(hi - lo, 24);
                EXPECT_LE(hi - lo, 32);
            }
            for (int f = 0; f < 52; f++) {
                const int a = m.faces[3 * f], b = m.faces[3 * f + 1], c = m.faces[3 * f + 2];
                // Exact perspective area: near zero the face is seen edge-on.
                auto sx = [&](int i) { return 200 * rx[i] / (ry[i] - 256.0 * depth); };
                auto sy = [&](int i) { return 200 * rz[i] / (ry[i] - 256.0 * depth); };
                const double area = (sx(b) - sx(a)) * (sy(c) - sy(a)) - (sy(b) - sy(a)) * (sx(c) - sx(a));
                // Corners rounded to whole pixels move the doubled area by up to
                // about twice the longest edge: such thin faces may tip either way.
                double longest = 0;
                for (auto [i, j] : {std::pair{a, b}, {b, c}, {c, a}})
                    longest = std::max(longest, std::hypot(sx(i) - sx(j), sy(i) - sy(j)));
                if (std::fabs(area) <= 3 * longest + 2) continue;
                const int32_t cross = (((px[b] - px[a]) * 256) * ((py[c] - py[a]) * 256) >> 8) -
                                      (((py[b] - py[a]) * 256) * ((px[c] - px[a]) * 256) >> 8);
                // Facing the eye: the outward normal points toward it.
                const double ux = rx[b] - rx[a], uy = ry[b] - ry[a], uz = rz[b] - rz[a];
                const double vx = rx[c] - rx[a], vy = ry[c] - ry[a], vz = rz[c] - rz[a];
                const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
                const bool facing = nx * -rx[a] + ny * (256.0 * depth - ry[a]) + nz * -rz[a] > 0;
                ASSERT_EQ(cross > 0, facing) << "face " << f << " at pitch " << pitch << " yaw " << yaw;
                checked++;
            }
        }
    EXPECT_GT(checked, 100000);
}

// The present as the game draws it, at the screen's middle: how many pixels of
// each colour it covers on a screen of a colour the texture does not use.
std::map<uint16_t, int> presentColours(int pitch, int yaw) {
    static Mesh* mesh = [] {
        Mesh* m = new Mesh("data/gp2x.ase", "data/gp2xtex.png", screen(), 28, 52, 70);
        m->depth = -50;  // as in the game
        return m;
    }();
    constexpr uint16_t paper = 0xF81F;
    std::fill(screen()->pixels, screen()->pixels + 320 * 240, paper);
    mesh->centerX = 160, mesh->centerY = 120;
    mesh->pitch = int16_t(pitch), mesh->yaw = int16_t(yaw);
    mesh->transform();
    mesh->drawTextured();
    std::map<uint16_t, int> count;
    for (int i = 0; i < 320 * 240; i++)
        if (screen()->pixels[i] != paper) count[screen()->pixels[i]]++;
    return count;
}

uint16_t mostCommon(const std::map<uint16_t, int>& count) {
    return std::max_element(count.begin(), count.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

// Which of the buttons' four hues a colour is, if it is a strong colour at all.
enum Hue { noHue, red, yellow, green, blue };
Hue hueOf(uint16_t v) {
    const int r = (v >> 11) << 3, g = ((v >> 5) & 63) << 2, b = (v & 31) << 3;
    if (std::max({r, g, b}) - std::min({r, g, b}) < 96) return noHue;
    if (b >= r && b >= g) return blue;
    if (g >= r) return green;
    return g >= r / 2 + 32 ? yellow : red;
}

std::set<Hue> huesOf(const std::map<uint16_t, int>& count) {
    std::set<Hue> hues;
    for (const auto& [colour, n] : count)
        if (hueOf(colour) != noHue) hues.insert(hueOf(colour));
    return hues;
}

// Seen from behind or edge on, the present is the same console as from the
// front, not a grey stone: the front's shell colour covers the back more than any
// other and at least a sixth of every edge, and the front's strong colours show:
// all four on the back, the seam's blue round the edge, the lights on the top.
TEST(Artgen, PresentWearsTheFrontsColoursOnItsBackAndSides) {
    const auto front = presentColours(0, 0);
    const uint16_t shell = mostCommon(front);
    EXPECT_EQ(hueOf(shell), noHue) << "the shell is a light grey-blue";
    EXPECT_EQ(huesOf(front).size(), 4u) << "the front's buttons";
    const struct {
        const char* side;
        int pitch, yaw;
        size_t hues;
        bool shellFirst;
    } views[] = {
        {"back", 0, 314, 4, true},      {"back, upside down", 314, 0, 4, true}, {"right end", 0, 157, 1, false},
        {"left end", 0, 471, 1, false}, {"bottom", 157, 0, 1, false},           {"top", 471, 0, 3, false},
    };
    for (const auto& v : views) {
        const auto seen = presentColours(v.pitch, v.yaw);
        int pixels = 0;
        for (const auto& [colour, n] : seen) pixels += n;
        ASSERT_GT(pixels, 60) << v.side;
        const int shellPixels = seen.count(shell) ? seen.at(shell) : 0;
        EXPECT_GE(6 * shellPixels, pixels) << v.side << ": too little of the front's shell colour";
        if (v.shellFirst) {
            EXPECT_EQ(mostCommon(seen), shell) << v.side << ": another colour covers more";
        }
        EXPECT_GE(huesOf(seen).size(), v.hues) << v.side;
    }
}
