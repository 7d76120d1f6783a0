// A small RGB565 drawing surface with a 6-bit opacity per pixel: everything the
// game shows is painted on these with plain shapes, then outlined and packed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// 8-bit channels to RGB565.
constexpr uint16_t rgb(int r, int g, int b) {
    return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// The few colours shared by several pictures.
constexpr uint16_t inkDark = rgb(24, 20, 48);  // outlines: dark navy, never 0
constexpr uint16_t snowWhite = 0xFFFF;
constexpr uint16_t keyMagenta = 0xF81F;
constexpr uint16_t bandGrey = 0xC618;

// Blend of two 565 colours, t = 0 gives a, t = 1 gives b.
uint16_t mix(uint16_t a, uint16_t b, float t);

// 4x4 Bayer threshold in (0, 1): ordered dithering between two colours.
float bayer(int x, int y);
inline uint16_t dither(uint16_t a, uint16_t b, float t, int x, int y) {
    return t > bayer(x, y) ? b : a;
}

// A colour given in 8-bit channels, rounded to RGB565 with ordered dithering, so
// smooth gradients come out as a fine regular pattern instead of bands.
uint16_t rgbDither(float r, float g, float b, int x, int y);

struct Pt {
    float x, y;
};

struct Canvas {
    int w = 0, h = 0;
    std::vector<uint16_t> colour;
    std::vector<uint8_t> alpha;  // 0 transparent .. 63 opaque

    Canvas() = default;
    Canvas(int width, int height) : w(width), h(height), colour(size_t(width) * height, 0), alpha(size_t(width) * height, 0) {}

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    bool opaque(int x, int y) const { return inside(x, y) && alpha[size_t(y) * w + x] > 0; }
    uint16_t at(int x, int y) const { return colour[size_t(y) * w + x]; }
    void set(int x, int y, uint16_t c, int a = 63) {
        if (!inside(x, y)) return;
        colour[size_t(y) * w + x] = c;
        alpha[size_t(y) * w + x] = uint8_t(a);
    }
    // Recolours only what is already painted (shading inside a shape).
    void tint(int x, int y, uint16_t c) {
        if (opaque(x, y)) colour[size_t(y) * w + x] = c;
    }

    void rect(int x0, int y0, int x1, int y1, uint16_t c);  // inclusive corners
    void ellipse(float cx, float cy, float rx, float ry, uint16_t c);
    void disc(float cx, float cy, float r, uint16_t c) { ellipse(cx, cy, r, r, c); }
    void poly(const std::vector<Pt>& pts, uint16_t c);
    void line(float x0, float y0, float x1, float y1, uint16_t c);  // one pixel wide
    void thick(float x0, float y0, float x1, float y1, float r, uint16_t c);
    // Paints every pixel from a map of characters; ' ' and '.' are left alone.
    void pixmap(int x, int y, const std::vector<std::string>& rows, const char* keys, const uint16_t* colours);

    // A ring of `c` around every painted shape: each unpainted pixel touching a
    // painted one (diagonals too when `corners`) becomes opaque `c`.
    void outline(uint16_t c, bool corners = false);
    // Lights the top-left and shades the bottom-right rim of painted areas.
    void rimShade(uint16_t light, uint16_t dark, uint16_t onlyOver);

    void paste(const Canvas& src, int x, int y);  // painted pixels of src replace ours
};

// A sprite strip: frames side by side, colours above, the opacity below as the
// green channel (with red and blue following it, so the mask looks grey).
std::vector<uint16_t> packStrip(const std::vector<Canvas>& frames, int& width, int& height);

struct Picture {
    std::string name;  // file name inside the data folder
    int w = 0, h = 0;
    std::vector<uint16_t> pixels;
    explicit Picture(std::string fileName, int width = 0, int height = 0)
        : name(std::move(fileName)), w(width), h(height) {}
};
