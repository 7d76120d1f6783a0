/*
 * Implements the canvas drawing shapes and the colour helpers they rely on. Shapes are sampled at
 * pixel centres and painted through set, which drops pixels off the canvas and marks the rest
 * fully opaque unless given an opacity. outline and rimShade rework what is already painted,
 * reading a snapshot so their own writes don't feed back. packStrip then lays finished frames side
 * by side, with an opacity mask below them, ready to write.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

uint16_t mix(uint16_t a, uint16_t b, float t) {
    // Each channel is blended in its own width (5, 6, 5 bits) and rounded: red 0 and 31 at t = 0.5
    // give lround(15.5) = 16.
    auto ch = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    int r = ch(a >> 11, b >> 11), g = ch((a >> 5) & 63, (b >> 5) & 63), bl = ch(a & 31, b & 31);
    return uint16_t(r << 11 | g << 5 | bl);
}

float bayer(int x, int y) {
    static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // Adding 0.5 keeps every threshold strictly between 0 and 1, so dither with t = 0 always gives
    // a and with t = 1 always b.
    return (m[y & 3][x & 3] + 0.5f) / 16.0f;
}

uint16_t rgbDither(float r, float g, float b, int x, int y) {
    const float t = bayer(x, y);
    // The threshold added before truncating picks the lower or upper level per pixel: r = 128
    // scales to about 15.56, so pixels whose threshold exceeds 0.44 get 16 and the rest 15; the
    // clamp stops 255 plus a threshold from passing the top level.
    auto q = [t](float v, int levels) { return std::clamp(int(v / 255.0f * levels + t), 0, levels); };
    return uint16_t(q(r, 31) << 11 | q(g, 63) << 5 | q(b, 31));
}

void Canvas::rect(int x0, int y0, int x1, int y1, uint16_t c) {
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) set(x, y, c);
}

// Pixel centres inside the ellipse are painted.
void Canvas::ellipse(float cx, float cy, float rx, float ry, uint16_t c) {
    for (int y = int(std::floor(cy - ry)); y <= int(std::ceil(cy + ry)); y++)
        for (int x = int(std::floor(cx - rx)); x <= int(std::ceil(cx + rx)); x++) {
            float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            if (dx * dx + dy * dy <= 1.0f) set(x, y, c);
        }
}

// Even-odd fill at pixel centres.
void Canvas::poly(const std::vector<Pt>& pts, uint16_t c) {
    float minY = 1e9f, maxY = -1e9f;
    for (const Pt& p : pts) minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    for (int y = int(std::floor(minY)); y <= int(std::ceil(maxY)); y++) {
        float sy = y + 0.5f;
        std::vector<float> xs;
        for (size_t i = 0; i < pts.size(); i++) {
            Pt a = pts[i], b = pts[(i + 1) % pts.size()];
            // The half-open test counts a vertex lying on the scanline once and never picks a
            // horizontal edge, so the division never meets b.y == a.y.
            if ((a.y <= sy) != (b.y <= sy)) xs.push_back(a.x + (sy - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(xs.begin(), xs.end());
        // Sorted crossings pair up into spans; a pixel is painted when its centre lies from the
        // left crossing up to, not including, the right one.
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            for (int x = int(std::ceil(xs[i] - 0.5f)); x + 0.5f < xs[i + 1]; x++) set(x, y, c);
    }
}

void Canvas::line(float x0, float y0, float x1, float y1, uint16_t c) {
    // One more step than the longer axis span keeps samples at most a pixel apart: (0,0) to (3,1)
    // gives n = 4 and t steps of 0.25.
    int n = int(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)))) + 1;
    for (int i = 0; i <= n; i++) {
        float t = float(i) / n;
        set(int(std::floor(x0 + (x1 - x0) * t)), int(std::floor(y0 + (y1 - y0) * t)), c);
    }
}

void Canvas::thick(float x0, float y0, float x1, float y1, float r, uint16_t c) {
    // Discs are stamped every half pixel along the length.
    int n = int(std::ceil(std::hypot(x1 - x0, y1 - y0) * 2)) + 1;
    for (int i = 0; i <= n; i++) {
        float t = float(i) / n;
        disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, r, c);
    }
}

void Canvas::pixmap(int x, int y, const std::vector<std::string>& rows, const char* keys,
                    const uint16_t* colours) {
    for (size_t r = 0; r < rows.size(); r++)
        for (size_t k = 0; k < rows[r].size(); k++) {
            const char* hit = std::strchr(keys, rows[r][k]);
            if (rows[r][k] != ' ' && rows[r][k] != '.' && hit) set(x + int(k), y + int(r), colours[hit - keys]);
        }
}

void Canvas::outline(uint16_t c, bool corners) {
    // Marks are gathered first so outline pixels painted here don't count as opaque for their
    // neighbours, which keeps the ring one pixel wide.
    std::vector<uint8_t> ring(alpha.size(), 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            if (opaque(x, y)) continue;
            bool near = opaque(x - 1, y) || opaque(x + 1, y) || opaque(x, y - 1) || opaque(x, y + 1);
            if (corners)
                near = near || opaque(x - 1, y - 1) || opaque(x + 1, y - 1) || opaque(x - 1, y + 1) ||
                       opaque(x + 1, y + 1);
            ring[size_t(y) * w + x] = near;
        }
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (ring[size_t(y) * w + x]) set(x, y, c);
}

void Canvas::rimShade(uint16_t light, uint16_t dark, uint16_t onlyOver) {
    std::vector<uint16_t> out = colour;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            if (!opaque(x, y) || at(x, y) != onlyOver) continue;
            auto differs = [&](int u, int v) { return !opaque(u, v) || at(u, v) != onlyOver; };
            // The bottom-right test comes first, so an area one pixel wide comes out dark rather
            // than light.
            if (differs(x + 1, y) || differs(x, y + 1)) out[size_t(y) * w + x] = dark;
            else if (differs(x - 1, y) || differs(x, y - 1)) out[size_t(y) * w + x] = light;
        }
    colour = out;
}

void Canvas::paste(const Canvas& src, int x, int y) {
    for (int v = 0; v < src.h; v++)
        for (int u = 0; u < src.w; u++)
            if (src.alpha[size_t(v) * src.w + u]) set(x + u, y + v, src.at(u, v), src.alpha[size_t(v) * src.w + u]);
}

std::vector<uint16_t> packStrip(const std::vector<Canvas>& frames, int& width, int& height) {
    const int fw = frames[0].w, fh = frames[0].h;
    width = fw * int(frames.size());
    height = fh * 2;
    std::vector<uint16_t> out(size_t(width) * height, 0);
    for (size_t f = 0; f < frames.size(); f++)
        for (int y = 0; y < fh; y++)
            for (int x = 0; x < fw; x++) {
                const Canvas& c = frames[f];
                int a = c.alpha[size_t(y) * fw + x];
                size_t at = size_t(y) * width + f * fw + x;
                out[at] = a ? c.at(x, y) : 0;
                // Opacity 0..63 fills green's six bits and its top five go to red and blue: 63
                // gives 0xFFFF, 0 gives black.
                out[at + size_t(fh) * width] = uint16_t((a >> 1) << 11 | a << 5 | (a >> 1));
            }
    return out;
}
