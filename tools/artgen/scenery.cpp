// The three background layers, 512 wide and seamless from column 511 to 0: every
// shape is built from sines with whole periods over 512 columns or drawn wrapped.
//
// Layer 1 (no key) sits under the black top band: night sky, moon, far mountains.
// Layer 2 (keyed) lands with its top on screen rows 101..112: rolling snowy hills;
// its rows 16..63 must stay opaque, nothing else clears the screen beneath them.
// Layer 3 (keyed) lands with its top on rows 112..128, its lower part over the
// light grey band that starts at screen row 160: a line of pine trees.
#include "artgen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int W = 512, H = 64;
constexpr float tau = 6.2831853f;

float wave(int x, int periods, float phase) { return std::sin(tau * periods * x / W + phase); }

// A small fixed pseudo-random sequence, so the scenery is the same on every run.
struct Lcg {
    uint32_t s;
    int next(int n) {
        s = s * 1103515245u + 12345u;
        return int((s >> 8) % uint32_t(n));
    }
};

void channels(uint16_t c, float out[3]) {
    out[0] = (c >> 11) * 255.0f / 31, out[1] = ((c >> 5) & 63) * 255.0f / 63, out[2] = (c & 31) * 255.0f / 31;
}

// A vertical blend from a to b, t = 0..1, dithered.
uint16_t gradient(uint16_t a, uint16_t b, float t, int x, int y) {
    float ca[3], cb[3];
    channels(a, ca), channels(b, cb);
    t = std::clamp(t, 0.0f, 1.0f);
    return rgbDither(ca[0] + (cb[0] - ca[0]) * t, ca[1] + (cb[1] - ca[1]) * t, ca[2] + (cb[2] - ca[2]) * t, x, y);
}

Picture toPicture(const char* name, const Canvas& c, bool keyed) {
    Picture p(name, c.w, c.h);
    p.pixels.resize(c.colour.size());
    for (size_t i = 0; i < c.colour.size(); i++) p.pixels[i] = (c.alpha[i] || !keyed) ? c.colour[i] : keyMagenta;
    return p;
}

// Pastes with the columns wrapped round the layer.
void pasteWrapped(Canvas& into, const Canvas& src, int x, int y) {
    for (int v = 0; v < src.h; v++)
        for (int u = 0; u < src.w; u++)
            if (src.alpha[size_t(v) * src.w + u]) into.set(((x + u) % W + W) % W, y + v, src.at(u, v));
}

Picture nightSky() {
    Canvas c(W, H);
    const uint16_t top = rgb(0, 0, 0), mid = rgb(16, 18, 64), low = rgb(70, 60, 140);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            c.set(x, y, y < 24 ? gradient(top, mid, y / 24.0f, x, y) : gradient(mid, low, (y - 24) / 30.0f, x, y));

    // Stars: more and brighter lower down, so the sky fades into the black band.
    Lcg rng{7};
    for (int i = 0; i < 150; i++) {
        int x = rng.next(W), y = 2 + rng.next(44);
        float bright = std::clamp(0.25f + y / 26.0f, 0.0f, 1.0f);
        uint16_t tintc = i % 5 == 0 ? rgb(255, 236, 170) : i % 7 == 0 ? rgb(170, 200, 255) : rgb(240, 240, 255);
        uint16_t star = mix(c.at(x, y), tintc, bright * (0.45f + rng.next(55) / 100.0f));
        c.set(x, y, star);
        if (i % 13 == 0 && y > 8) {  // a few twinkle in a small cross
            uint16_t glow = mix(c.at(x, y), star, 0.55f);
            c.set(x - 1, y, glow), c.set(x + 1, y, glow), c.set(x, y - 1, glow), c.set(x, y + 1, glow);
        }
    }

    // The moon, with a soft halo and a few craters.
    const float mx = 120, my = 17, mr = 7;
    for (int y = 0; y < H; y++)
        for (int x = 90; x < 150; x++) {
            float d = std::hypot(x + 0.5f - mx, y + 0.5f - my);
            if (d < mr) {
                c.set(x, y, rgb(252, 244, 204));
            } else if (d < mr + 7) {
                float t = 0.35f * (1 - (d - mr) / 7);
                if (t > bayer(x, y) * 0.4f) c.set(x, y, mix(c.at(x, y), rgb(120, 120, 180), t));
            }
        }
    c.disc(mx - 2, my - 2, 1.6f, rgb(228, 214, 168));
    c.disc(mx + 2.5f, my + 1, 2.0f, rgb(228, 214, 168));
    c.disc(mx - 1, my + 3.5f, 1.1f, rgb(228, 214, 168));

    // Two ranges of peaks, the far one paler; the moon lights their left flanks.
    struct Range {
        int seed, spacing, topMin, topMax;
        uint16_t dark, lit, snow, snowShade;
    };
    const Range ranges[2] = {
        {3, 70, 10, 26, rgb(66, 62, 132), rgb(100, 98, 176), rgb(220, 224, 252), rgb(150, 152, 214)},
        {5, 52, 26, 40, rgb(38, 38, 96), rgb(60, 64, 132), rgb(186, 196, 240), rgb(118, 124, 192)},
    };
    for (const Range& r : ranges) {
        struct Peak {
            int x, top;
            float steep;
        };
        std::vector<Peak> peaks;
        Lcg prng{uint32_t(r.seed)};
        for (int x = prng.next(20); x < W; x += r.spacing / 2 + prng.next(r.spacing))
            peaks.push_back({x, r.topMin + prng.next(r.topMax - r.topMin), 0.55f + prng.next(40) / 100.0f});
        for (int x = 0; x < W; x++) {
            float best = 1e9f;
            const Peak* owner = nullptr;
            int offset = 0;
            for (const Peak& p : peaks) {
                int d = ((x - p.x) % W + W + W / 2) % W - W / 2;  // nearest way round
                float row = p.top + p.steep * std::abs(d);
                if (row < best) best = row, owner = &p, offset = d;
            }
            const bool litSide = offset < 0;
            const float snowLine = owner->top + 4 + 2.5f * std::sin(x * 0.8f) + 1.5f * std::sin(x * 0.31f);
            for (int y = int(std::ceil(best)); y < H; y++) {
                bool snowy = y < snowLine;
                c.set(x, y, snowy ? (litSide ? r.snow : r.snowShade) : (litSide ? r.lit : r.dark));
            }
            if (offset == 0) c.set(x, int(std::ceil(best)), r.snow);
        }
    }
    return toPicture("horizon1.png", c, false);
}

// A tiny pine far away: a dark triangle.
void farPine(Canvas& c, int x, int base, int height) {
    for (int i = 0; i < height; i++) {
        int half = (i * 2) / 3 / 2;
        for (int dx = -half; dx <= half; dx++) c.set((x + dx + W) % W, base - height + i, rgb(34, 84, 86));
    }
    c.set(x, base - height, rgb(200, 220, 240));
}

// A little cottage with a lit window and a snowy roof.
void cottage(Canvas& c, int x, int base) {
    Canvas h(12, 12);
    h.rect(2, 6, 9, 10, rgb(150, 90, 60));
    h.rect(4, 7, 5, 8, rgb(255, 220, 90));
    h.rect(7, 8, 8, 10, rgb(90, 50, 40));
    h.poly({{0.5f, 6.5f}, {6, 2}, {11.5f, 6.5f}}, rgb(250, 250, 255));
    h.rect(8, 1, 9, 3, rgb(120, 90, 90));  // chimney
    h.outline(inkDark);
    pasteWrapped(c, h, x - 6, base - 11);
}

Picture snowyHills() {
    Canvas c(W, H);
    auto backTop = [](int x) { return 8.5f - 4.5f * wave(x, 3, 0.2f) - 2.2f * wave(x, 7, 1.1f) - 0.8f * wave(x, 19, 2); };
    auto frontTop = [](int x) { return 24 - 5 * wave(x, 5, 2.0f) - 3 * wave(x, 11, 0.5f); };
    const uint16_t backLit = rgb(226, 234, 252), backShade = rgb(176, 192, 236);
    const uint16_t frontLit = rgb(250, 252, 255), frontShade = rgb(204, 214, 244);
    for (int x = 0; x < W; x++) {
        float b = std::min(backTop(x), 15.0f), f = frontTop(x);
        // Slopes facing left catch the light; the shade follows the steepness.
        const float backLight = std::clamp(0.5f + 1.5f * (backTop((x + W - 1) % W) - backTop((x + 1) % W)), 0.0f, 1.0f);
        const float frontLight = std::clamp(0.5f + 1.2f * (frontTop((x + W - 1) % W) - frontTop((x + 1) % W)), 0.0f, 1.0f);
        for (int y = int(std::ceil(b)); y < H; y++) {
            uint16_t col;
            if (y < f) {
                col = gradient(gradient(backShade, backLit, backLight, x, y), backShade, (y - b) / 14.0f, x, y);
            } else {
                float below = y - f;
                col = gradient(gradient(frontShade, frontLit, frontLight, x, y), bandGrey, (below - 2) / 16.0f, x, y);
                if (y >= 44) col = gradient(col, bandGrey, (y - 44) / 4.0f, x, y);
            }
            c.set(x, y, col);
        }
        c.set(x, int(std::ceil(b)), rgb(140, 156, 214));  // a thin rim against the sky
        int fy = int(std::ceil(f));
        c.set(x, fy, rgb(164, 180, 228));
    }
    Lcg rng{11};
    for (int i = 0; i < 26; i++) {
        // Drawn in this order when the scenery was made: the height first, then how
        // far below the ridge the foot stands. One call with both draws as arguments
        // would leave their order to the compiler.
        const int x = rng.next(W);
        const int height = 4 + rng.next(3);
        const int foot = int(backTop(x)) + 4 + rng.next(4);
        farPine(c, x, foot, height);
    }
    for (int x : {70, 262, 430}) cottage(c, x, int(frontTop(x)) + 3);
    for (int y = 16; y < H; y++)  // keep the lower rows solid whatever the drawing above did
        for (int x = 0; x < W; x++)
            if (!c.opaque(x, y)) c.set(x, y, bandGrey);
    return toPicture("horizon2.png", c, true);
}

// A snowy pine, its base at the bottom middle of a 32 x 64 canvas.
Canvas pine(int height, int width) {
    Canvas t(32, 64);
    const uint16_t needle = rgb(30, 112, 72), needleLit = rgb(60, 156, 92), needleDark = rgb(20, 76, 60);
    const int base = 60, cx = 16;
    t.rect(cx - 1, base - 5, cx, base, rgb(110, 68, 40));
    const int tiers = height > 34 ? 4 : 3;
    for (int k = 0; k < tiers; k++) {
        float top = base - height + k * (height - 6) / float(tiers + 0.3f);
        float bottom = top + (height - 6) / float(tiers) + 5;
        float half = width * (0.45f + 0.55f * (k + 1) / tiers) / 2;
        t.poly({{cx + 0.5f, top}, {cx + 0.5f + half, bottom}, {cx + 0.5f - half, bottom}}, needle);
        for (int y = int(top); y <= int(bottom); y++)  // light from the left, shade at the right
            for (int x = 0; x < 32; x++) {
                if (x < cx - 1 && x + (y - top) * 0.3f < cx) t.tint(x, y, needleLit);
                if (x > cx + 1 && y > bottom - 2) t.tint(x, y, needleDark);
            }
        for (int x = 0; x < 32; x++)  // snow lying on each tier's lower edge
            for (int y = int(bottom) - 2; y <= int(bottom); y++)
                if (t.opaque(x, y) && !t.opaque(x, y + 2) && x < cx + half * 0.6f) t.set(x, y, rgb(244, 248, 255));
    }
    t.disc(cx + 0.5f, base - height + 1.5f, 1.3f, rgb(250, 250, 255));  // snow on the tip
    t.outline(inkDark);
    return t;
}

Picture pineLine() {
    Canvas c(W, H);
    Lcg rng{23};
    struct Tree {
        int x, height, width;
    };
    std::vector<Tree> trees;
    for (int x = 4; x < W - 10;) {
        trees.push_back({x, 28 + rng.next(24), 16 + rng.next(8)});
        x += 22 + rng.next(30);
    }
    // Shadows and drifts on the grey band first, then the trees.
    for (const Tree& t : trees) {
        Canvas s(40, 8);
        s.ellipse(24, 4, 12, 2.5f, rgb(166, 164, 182));
        s.ellipse(18, 3.5f, 9, 2, rgb(232, 234, 242));
        pasteWrapped(c, s, t.x - 18, 56);
    }
    for (const Tree& t : trees) pasteWrapped(c, pine(t.height, t.width), t.x - 16, 0);
    return toPicture("horizon3.png", c, true);
}

}  // namespace

std::vector<Picture> makeLayers() { return {nightSky(), snowyHills(), pineLine()}; }
