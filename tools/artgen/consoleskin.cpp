// The present's texture: the console's front, its back and the band round its
// edge, each painted in model units and laid where console.h places it. Back and
// band wear the front's colours, so the console reads as one thing from every
// side: the same light shell and dark rim, the buttons' four colours, the
// screen's blue. At the game's scale the console is about 30 pixels across, a
// texel of the back an eighth of a pixel: only bold shapes survive.
#include "artgen.h"
#include "console.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint16_t body = rgb(156, 164, 188), shine = rgb(200, 206, 224), rim = rgb(32, 32, 56);
constexpr uint16_t well = rgb(44, 44, 60), cap = rgb(96, 96, 112), bezel = rgb(30, 30, 44), snow = rgb(240, 246, 255);
constexpr uint16_t skyDeep = rgb(40, 90, 200), skyLight = rgb(90, 150, 240), star = rgb(255, 230, 90);
constexpr uint16_t yellow = rgb(250, 210, 40), red = rgb(232, 52, 52), green = rgb(40, 170, 80),
                   blue = rgb(60, 110, 240);

// Inside the rounded outline, with a margin (model units) kept for the rim.
bool insideOutline(float x, float z, float margin) {
    float dx = std::fabs(x) - halfFlat;
    float r = radius - margin;
    return dx <= 0 ? std::fabs(z) <= r : dx * dx + z * z <= r * r;
}

// The shell's own colour, with the front's shine across its upper edge.
uint16_t shell(float z) { return z < -1.6f ? shine : body; }

uint16_t frontAt(float x, float z, int c, int r) {
    if (!insideOutline(x, z, 0.24f)) return rim;  // a dark edge that survives shrinking to 30 pixels
    auto near = [&](float cx, float cz, float rr) { return std::hypot(x - cx, z - cz) <= rr; };
    // The screen in its black bezel: a tiny snowy night with a star.
    if (std::fabs(x) <= 1.55f && z >= -1.45f && z <= 1.15f) {
        if (std::fabs(x) > 1.35f || z < -1.25f || z > 0.95f) return bezel;
        float hill = 0.45f - 0.25f * std::cos(x * 2.2f);
        if (z > hill) return snow;
        if (near(0.6f, -0.6f, 0.22f)) return star;
        return dither(skyDeep, skyLight, (z + 1.25f) / 1.6f, c, r);
    }
    // The stick on the left: a dark well round a grey cap.
    if (near(-2.65f, -0.35f, 0.78f)) {
        if (near(-2.65f, -0.35f, 0.5f)) return near(-2.8f, -0.5f, 0.18f) ? rgb(170, 170, 184) : cap;
        return well;
    }
    // Four coloured buttons on the right, in a diamond.
    const struct {
        float x, z;
        uint16_t c;
    } buttons[4] = {{2.65f, -0.95f, yellow}, {3.25f, -0.35f, red}, {2.65f, 0.25f, green}, {2.05f, -0.35f, blue}};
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
    return shell(z);
}

// The back as seen from behind, where the model's x runs from right to left:
// two dark grips where the hands hold it, the battery lid between them with a red
// label on it, and the maker's mark in the buttons' four colours.
uint16_t backAt(float x, float z) {
    if (!insideOutline(x, z, 0.24f)) return rim;
    const float bx = -x;
    // The grips: rubber pads with ridges across them, behind the stick and the
    // buttons, so each end of the back is dark as the front's ends are busy.
    for (float gx : {-2.7f, 2.7f}) {
        const float dx = (bx - gx) / 0.62f, dz = (z - 0.2f) / 1.25f;
        if (dx * dx + dz * dz <= 1) return std::fmod(z + 4.0f, 0.5f) < 0.16f ? rgb(72, 72, 96) : well;
    }
    // The maker's mark above the lid: four squares in the buttons' colours.
    const uint16_t mark[4] = {yellow, red, green, blue};
    if (z >= -1.55f && z <= -1.15f && std::fabs(bx) <= 0.8f) return mark[std::min(3, int((bx + 0.8f) / 0.4f))];
    // The battery lid, its seam dark enough to show, and the label on it: red
    // as the red button, framed in white, with two lines of white print.
    if (std::fabs(bx) <= 1.5f && z >= -0.95f && z <= 1.45f) {
        if (std::fabs(bx) > 1.38f || z < -0.83f || z > 1.33f) return rgb(96, 100, 128);
        if (std::fabs(bx) <= 1.05f && z >= -0.6f && z <= 0.9f) {
            if (std::fabs(bx) > 0.9f || z < -0.45f || z > 0.75f) return snow;
            if (std::fabs(bx) <= 0.6f && (std::fabs(z + 0.05f) < 0.1f || std::fabs(z - 0.35f) < 0.1f)) return snow;
            return red;
        }
        // A screw at each side of the label.
        if (std::hypot(std::fabs(bx) - 1.22f, z - 0.15f) <= 0.09f) return rim;
    }
    return shell(z);
}

// The band round the edge, y from the front (-halfDepth) to the back; k is the
// position round the outline, 0..14 (see console.cpp): the right end's half
// circle is 0..6, the bottom 6..7, the left end 7..13 and the top 13..14.
uint16_t bandAt(int c, float y) {
    if (std::fabs(y) > halfDepth - 0.16f) return rim;
    const float k = (c - 4) * outlinePoints / 248.0f;
    // Shoulder buttons on the upper rounded corners, mirror images: the right one
    // on k, the left on 13 - k.
    if (std::fabs(y) < 0.35f && ((k > 0.1f && k < 1.4f) || (k > 11.6f && k < 12.9f)))
        return std::fabs(y) < 0.22f ? cap : well;
    // On the top, the power switch in red and its green light; on the bottom,
    // the headphone socket and the card slot.
    if (k > 13.15f && k < 13.45f && std::fabs(y) < 0.28f) return red;
    if (k > 13.6f && k < 13.8f && std::fabs(y) < 0.16f) return green;
    if (k > 6.2f && k < 6.4f && std::fabs(y) < 0.18f) return well;
    if (k > 6.55f && k < 6.9f && std::fabs(y) < 0.1f) return well;
    // The seam between the two shells, in the screen's blue all the way round.
    if (std::fabs(y) < 0.14f) return blue;
    return y < -0.32f ? shine : body;  // the front shell's edge catches the light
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
                out = backAt(x, z);
            } else if (v >= 224) {
                out = bandAt(c, (v - 226) / 28 * 2 * halfDepth - halfDepth);
            }
        }
    return p;
}
