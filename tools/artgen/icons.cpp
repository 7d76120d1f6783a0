// The desktop icons: Santa asleep in his sleigh, snoring, with a present
// tumbling out of the sack, made of the game's own sprite frames and the present
// drawn by the game's own 3D code. One scene of 84 x 84 art pixels, tripled for
// the 256-pixel icon and averaged down from there for the smaller ones.
#include "icons.h"

#include "gfx/screen.h"
#include "gfx/tables.h"
#include "mesh/mesh.h"
#include "pngwrite.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

constexpr int sceneSize = 84, bigSize = 256, bigScale = 3;
// The maskable icon's square of art: 3x is 516 pixels, two cut at each edge of 512.
constexpr int maskableSide = 172;

// Frame `f` of a sprite strip with its opacity, as the generator painted it.
Canvas frameOf(const Picture& strip, int frames, int f) {
    const int fw = strip.w / frames, fh = strip.h / 2;
    Canvas c(fw, fh);
    for (int y = 0; y < fh; y++)
        for (int x = 0; x < fw; x++) {
            const size_t at = size_t(y) * strip.w + size_t(f) * fw + x;
            const int a = (strip.pixels[at + size_t(fh) * strip.w] >> 5) & 63;
            if (a) c.set(x, y, strip.pixels[at], a);
        }
    return c;
}

// The present as the game draws it, centred in a square canvas: the model is
// drawn twice, over two different colours, and a pixel belongs to it where both
// pictures agree.
Canvas present(const std::string& dataDir, int pitch, int yaw) {
    // One screen for every icon, kept to the end as the game keeps its own.
    static Screen* const screen = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        buildTables();
        return new Screen(320, 240, 16);
    }();
    Mesh mesh((dataDir + "/gp2x.ase").c_str(), (dataDir + "/gp2xtex.png").c_str(), screen, 28, 52, 70);
    mesh.depth = -50;
    mesh.centerX = 160, mesh.centerY = 120;
    mesh.pitch = int16_t(pitch), mesh.yaw = int16_t(yaw);
    std::vector<uint16_t> first(320 * 240);
    for (uint16_t fill : {uint16_t(0x0000), uint16_t(0xFFFF)}) {
        std::fill(screen->pixels, screen->pixels + 320 * 240, fill);
        mesh.transform();
        mesh.drawTextured();
        if (fill == 0) std::copy(screen->pixels, screen->pixels + 320 * 240, first.begin());
    }
    constexpr int side = 40;
    Canvas c(side, side);
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) {
            const int at = (120 - side / 2 + y) * 320 + 160 - side / 2 + x;
            if (first[at] == screen->pixels[at]) c.set(x, y, first[at]);
        }
    return c;
}

// A square of the game's night sky and mountains (horizon layer 1) from column
// `skyX`, its top row at `skyY` (rows above it repeat the black top row, rows
// below its bottom one), with rounded corners unless `square`.
Canvas backdrop(const Picture& sky, int side, int skyX, int skyY, bool square = false) {
    Canvas out(side, side);
    const int r = square ? 0 : side / 8;
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) {
            const int dx = std::max({r - x, x - (side - 1 - r), 0}), dy = std::max({r - y, y - (side - 1 - r), 0});
            if (dx * dx + dy * dy > r * r) continue;
            const int row = std::clamp(y - skyY, 0, sky.h - 1);
            out.set(x, y, sky.pixels[size_t(row) * sky.w + (skyX + x) % sky.w]);
        }
    return out;
}

// Only what lies on `base` is kept: the figures are cut at the rounded edge.
void pasteOnto(Canvas& base, const Canvas& src, int x, int y) {
    Canvas cut = base;
    cut.paste(src, x, y);
    for (size_t i = 0; i < base.alpha.size(); i++)
        if (base.alpha[i]) base.colour[i] = cut.alpha[i] == 63 ? cut.colour[i] : mix(base.colour[i], cut.colour[i], cut.alpha[i] / 63.0f);
}

// The scene in the middle of a `side`-pixel square of sky: rounded as the
// desktop's icons are, or square to the edges for the web's maskable icon, which
// the launcher cuts to its own shape (a circle, say) and so needs the figures
// well inside.
Canvas scene(const std::map<std::string, const Picture*>& pictures, const std::string& dataDir, int side = sceneSize) {
    const int o = (side - sceneSize) / 2;
    Canvas out = backdrop(*pictures.at("horizon1.png"), side, 400 - o, 22 + o, side != sceneSize);
    Canvas box = present(dataDir, 350, 380);
    box.outline(inkDark);
    pasteOnto(out, box, o + 42, o);
    pasteOnto(out, frameOf(*pictures.at("zzzzz.png"), 5, 1), o + 12, o + 18);
    pasteOnto(out, frameOf(*pictures.at("zzzzz.png"), 5, 3), o + 20, o + 2);
    pasteOnto(out, frameOf(*pictures.at("santa.png"), 3, 0), o + 2, o + 36);
    return out;
}

// Closer, for the small icons: Santa's sleeping face and a snore, at one screen
// pixel an art pixel.
Canvas closeUp(const std::map<std::string, const Picture*>& pictures, int side) {
    Canvas out = backdrop(*pictures.at("horizon1.png"), side, 300, side / 3);
    if (side == 32) {
        pasteOnto(out, frameOf(*pictures.at("zzzzz.png"), 5, 2), 14, -6);
        pasteOnto(out, frameOf(*pictures.at("santa.png"), 3, 0), -13, 8);
    } else {
        pasteOnto(out, frameOf(*pictures.at("zzzzz.png"), 5, 1), 16, -4);
        pasteOnto(out, frameOf(*pictures.at("zzzzz.png"), 5, 3), 26, -8);
        pasteOnto(out, frameOf(*pictures.at("santa.png"), 3, 0), -4, 12);
    }
    return out;
}

// 8-bit RGBA with straight alpha, `size` x `size`.
struct Rgba {
    int size;
    std::vector<uint8_t> px;
    explicit Rgba(int s) : size(s), px(size_t(s) * s * 4, 0) {}
};

// The art enlarged `scale` times, centred in a `size`-pixel square (its edges
// cut off where it is larger).
Rgba enlarged(const Canvas& art, int size, int scale) {
    Rgba out(size);
    const int margin = (size - scale * art.w) / 2;
    for (int y = std::max(margin, 0); y < std::min(margin + scale * art.h, size); y++)
        for (int x = std::max(margin, 0); x < std::min(margin + scale * art.w, size); x++) {
            const int u = (x - margin) / scale, v = (y - margin) / scale;
            const int a = art.alpha[size_t(v) * art.w + u];
            if (!a) continue;
            uint8_t* p = &out.px[(size_t(y) * size + x) * 4];
            rgb565To888(art.at(u, v), p);
            p[3] = uint8_t((a * 255 + 31) / 63);
        }
    return out;
}

// Area average down to `size`, weighing colours by their opacity, in integers so
// that every build writes the same bytes. Source pixel j spans [j*size,
// (j+1)*size) and target pixel i spans [i*from, (i+1)*from) in the same units.
Rgba shrunk(const Rgba& src, int size) {
    const int from = src.size;
    auto overlap = [&](int i, int j) {
        const int lo = std::max(i * from, j * size), hi = std::min((i + 1) * from, (j + 1) * size);
        return hi > lo ? hi - lo : 0;
    };
    Rgba out(size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            uint64_t sum[4] = {}, area = 0;
            for (int v = y * from / size; v < from && v * size < (y + 1) * from; v++)
                for (int u = x * from / size; u < from && u * size < (x + 1) * from; u++) {
                    const uint64_t w = uint64_t(overlap(x, u)) * overlap(y, v);
                    const uint8_t* p = &src.px[(size_t(v) * from + u) * 4];
                    for (int k = 0; k < 3; k++) sum[k] += w * p[3] * p[k];
                    sum[3] += w * p[3];
                    area += w;
                }
            uint8_t* q = &out.px[(size_t(y) * size + x) * 4];
            if (!sum[3]) continue;
            for (int k = 0; k < 3; k++) q[k] = uint8_t((sum[k] + sum[3] / 2) / sum[3]);
            q[3] = uint8_t((sum[3] + area / 2) / area);
        }
    return out;
}

// The Windows icon: an ICO file holding the PNG of each size as it is (Windows
// reads PNG images in icons since Vista), smallest first.
bool writeIco(const std::string& path, const std::vector<std::string>& pngFiles, const int* sizes) {
    std::string ico;
    const auto put16 = [&](uint32_t v) { ico += char(v & 0xFF), ico += char(v >> 8 & 0xFF); };
    const auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    std::vector<std::string> images;
    for (const std::string& file : pngFiles) {
        std::ifstream in(file, std::ios::binary);
        images.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) return false;
    }
    put16(0), put16(1), put16(uint32_t(images.size()));  // reserved, an icon, how many
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); i++) {
        const uint32_t side = sizes[i] == 256 ? 0 : uint32_t(sizes[i]);  // 0 stands for 256
        ico += char(side), ico += char(side), ico += char(0), ico += char(0);
        put16(1), put16(32), put32(uint32_t(images[i].size())), put32(offset);  // planes, bits, bytes, where
        offset += uint32_t(images[i].size());
    }
    for (const std::string& image : images) ico += image;
    std::ofstream out(path, std::ios::binary);
    out << ico;
    return bool(out);
}

}  // namespace

bool writeIcons(const std::string& dir, const std::map<std::string, const Picture*>& pictures,
                const std::string& dataDir) {
    const Rgba big = enlarged(scene(pictures, dataDir), bigSize, bigScale);
    std::vector<std::string> files;
    for (int size : iconSizes) {
        const Rgba icon = size == bigSize ? big : size < 64 ? enlarged(closeUp(pictures, size), size, 1) : shrunk(big, size);
        files.push_back(dir + "/snowtrek-" + std::to_string(size) + ".png");
        if (!writePngRgba(files.back(), size, size, icon.px.data())) return false;
    }
    return writeIco(dir + "/snowtrek.ico", files, iconSizes);
}

// The web page's icons, whole multiples of the art so its pixels stay crisp: 2x
// in 192 pixels, 6x in 512, and the maskable one 3x, its sky to the edges, the
// scene inside the middle 80 % circle that every launcher's shape keeps.
bool writeWebIcons(const std::string& dir, const std::map<std::string, const Picture*>& pictures,
                   const std::string& dataDir) {
    const Canvas art = scene(pictures, dataDir);
    const struct {
        const char* name;
        Rgba icon;
    } icons[] = {
        {"icon-192.png", enlarged(art, 192, 2)},
        {"icon-512.png", enlarged(art, 512, 6)},
        {"icon-maskable.png", enlarged(scene(pictures, dataDir, maskableSide), 512, 3)},
    };
    for (const auto& [name, icon] : icons)
        if (!writePngRgba(dir + "/" + name, icon.size, icon.size, icon.px.data())) return false;
    return true;
}
