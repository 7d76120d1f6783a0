// The skier and what moves with him: his skis tilted to the slope, the mittens
// that circle around his shoulders and the powder he throws up. He rides left.
//
// Where the game puts them, relative to (playerX, playerY): the body at (0, 10),
// the shoulders near (13, 26), the boots' soles on row 48; the skis at (-8, 32) and
// (-5, 35), both resting on the snow at row 50; the spray at (-30, 20).
#include "artgen.h"

#include <cmath>

namespace {

constexpr float pi = 3.14159265f;
constexpr uint16_t jacket = rgb(44, 116, 232), jacketDark = rgb(28, 70, 168), jacketLight = rgb(120, 184, 255);
constexpr uint16_t pants = rgb(88, 56, 148), boots = rgb(72, 44, 30);
constexpr uint16_t skin = rgb(252, 204, 164), cheek = rgb(244, 132, 124);
constexpr uint16_t hatRed = rgb(228, 40, 56), white = rgb(250, 250, 250);
constexpr uint16_t scarf = rgb(252, 208, 48), scarfDark = rgb(220, 150, 20);
constexpr uint16_t skiRed = rgb(232, 48, 48), skiLight = rgb(255, 150, 120);
constexpr uint16_t mitten = rgb(252, 176, 40), mittenDark = rgb(212, 112, 20);
constexpr uint16_t powderShade = rgb(150, 178, 228), powderEdge = rgb(112, 140, 200);

void part(Canvas& into, Canvas& layer) {
    layer.outline(inkDark);
    into.paste(layer, 0, 0);
}

// A gentle bounce over the nine frames: knees give, scarf and pompom fly.
Canvas playerFrame(int f) {
    const float p = 2 * pi * f / 9;
    const int b = std::sin(p) > 0.3f ? 1 : 0;
    Canvas c(30, 40);

    Canvas legs(30, 40);
    legs.thick(17, 28 + b, 19.5f, 32.5f, 1.7f, pants);  // the far leg
    legs.thick(19.5f, 32.5f, 16, 35, 1.5f, pants);
    legs.thick(13, 28 + b, 10.5f, 32.5f, 1.8f, pants);  // the near leg
    legs.thick(10.5f, 32.5f, 12.5f, 35, 1.6f, pants);
    legs.ellipse(12.5f, 36.5f, 3.6f, 1.6f, boots);
    legs.ellipse(17.5f, 36.5f, 3.2f, 1.6f, boots);
    part(c, legs);

    Canvas tail(30, 40);  // the scarf's end streams out behind
    for (int i = 0; i < 3; i++) {
        float x0 = 17 + 4 * i, x1 = x0 + 4;
        float y0 = 14.5f + b + 1.2f * std::sin(p * 2 + i), y1 = 14.5f + b + 1.2f * std::sin(p * 2 + i + 1) + 0.6f;
        tail.thick(x0, y0, x1, y1, 1.1f - 0.15f * i, i % 2 ? scarfDark : scarf);
    }
    part(c, tail);

    Canvas body(30, 40);
    body.poly({{8, 15.0f + b}, {18, 14.0f + b}, {21, 22.0f + b}, {19, 29.5f + b}, {10, 29.5f + b}, {7, 22.0f + b}},
              jacket);
    for (int y = 22; y < 32; y++)
        for (int x = 15; x < 24; x++)
            if (x + y > 40 + b) body.tint(x, y, jacketDark);
    body.line(9, 17.0f + b, 8.5f, 25.0f + b, jacketLight);
    body.rect(9, 26 + b, 19, 26 + b, jacketDark);  // belt line
    part(c, body);

    Canvas neck(30, 40);
    neck.thick(8.5f, 15 + b, 17, 14 + b, 1.5f, scarf);
    part(c, neck);

    Canvas head(30, 40);
    head.disc(12, 9.5f + b, 5, skin);
    head.set(9, 9 + b, inkDark);
    head.set(9, 10 + b, inkDark);
    head.disc(10.5f, 11.5f + b, 1.1f, cheek);
    head.set(6, 10 + b, skin);  // the nose
    head.set(8, 13 + b, rgb(180, 80, 70));
    part(c, head);

    Canvas hat(30, 40);
    hat.ellipse(12.5f, 7.5f + b, 5.6f, 4.6f, hatRed);
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 30; x++)
            if (y > 7 + b) hat.alpha[size_t(y) * 30 + x] = 0;
    hat.rect(7, 7 + b, 18, 8 + b, white);  // the turned-up brim
    for (int x = 8; x < 18; x++) hat.tint(x, 4 + b, white);
    const float sway = std::sin(p + 1) * 1.2f;
    hat.thick(16, 4 + b, 18 + sway, 1.5f + b, 0.8f, hatRed);
    hat.disc(19 + sway, 1.8f + b, 1.8f, white);
    part(c, hat);
    return c;
}

// Two skis along a line through the balance point (21, 16): frame 3 level, lower
// frames rise to the left (ground falling to the right), higher frames fall.
Canvas skisFrame(int f) {
    const float slope = (3 - f) * 0.2f;  // rows per column
    const float a = std::atan(slope);
    const float cx = 21, cy = 16, ca = std::cos(a), sa = std::sin(a);
    auto at = [&](float u, float w) { return Pt{cx + u * ca - w * sa, cy + u * sa + w * ca}; };
    Canvas c(40, 36);
    Canvas ski(40, 36);
    std::vector<Pt> outline;
    for (float u = -14; u <= 17; u += 1) outline.push_back(at(u, -1.0f));
    outline.push_back(at(17.5f, 0.5f));
    for (float u = 17; u >= -14; u -= 1) outline.push_back(at(u, 1.0f));
    for (int i = 0; i <= 4; i++) {  // the tip curls up at the front (left)
        float t = i / 4.0f;
        outline.push_back(at(-14 - 4 * std::sin(t * pi / 2), 1.0f - 4.5f * (1 - std::cos(t * pi / 2))));
    }
    for (int i = 4; i >= 0; i--) {
        float t = i / 4.0f;
        outline.push_back(at(-14 - 2.5f * std::sin(t * pi / 2), -1.0f - 3.5f * (1 - std::cos(t * pi / 2))));
    }
    ski.poly(outline, skiRed);
    for (float u = -12; u <= 16; u += 0.5f) {
        Pt q = at(u, -0.5f);
        ski.tint(int(std::floor(q.x)), int(std::floor(q.y)), skiLight);
    }
    part(c, ski);
    Canvas binding(40, 36);
    Pt b0 = at(-3, -2), b1 = at(3, -2);
    binding.thick(b0.x, b0.y, b1.x, b1.y, 0.9f, rgb(70, 70, 90));
    part(c, binding);
    return c;
}

// A mitten; the game shows frame 0, the others wave.
Canvas handFrame(int f) {
    Canvas c(12, 12);
    Canvas m(12, 12);
    const float lift = (f % 3) * 0.7f;
    m.ellipse(6.5f, 5, 3.6f, 3.8f, mitten);
    m.ellipse(2.8f, 6 - lift, 1.5f, 2.1f, mitten);  // thumb
    m.ellipse(7.5f, 6, 2, 2, mittenDark);
    m.tint(6, 4, mitten);
    for (int x = 0; x < 12; x++)
        for (int y = 0; y < 12; y++)
            if (x + y < 9) m.tint(x, y, rgb(255, 220, 120));
    m.rect(4, 8, 9, 9, white);  // the cuff
    part(c, m);
    return c;
}

// Powder thrown up by the ski tips: it bursts at the bottom right, swells up and
// to the left and thins away; soft edges blend with whatever lies behind.
Canvas puffFrame(int f) {
    Canvas c(36, 30);
    struct Blob {
        float vx, vy, r0, growth;
    };
    const Blob blobs[] = {{-2.6f, -1.3f, 2.5f, 0.8f}, {-1.7f, -2.2f, 2.2f, 0.9f}, {-3.3f, -0.5f, 2, 0.6f},
                          {-1.0f, -1.2f, 3, 0.7f},   {-2.2f, -0.2f, 2.2f, 0.7f}, {-0.6f, -2.4f, 1.8f, 0.6f}};
    const float age = f + 0.7f;
    const float fade = f < 5 ? 1.0f : 1.0f - (f - 4) * 0.19f;
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 36; x++) {
            float density = 0, shade = 0;
            for (const Blob& b : blobs) {
                float bx = 31 + b.vx * age, by = 27 + b.vy * age * (1 - 0.04f * age);
                float r = b.r0 + b.growth * age;
                float dx = (x + 0.5f - bx) / r, dy = (y + 0.5f - by) / r;
                float d2 = dx * dx + dy * dy;
                if (d2 >= 1) continue;
                float w = 1 - d2;
                density += w;
                shade += w * (dx + dy);
            }
            if (density <= 0) continue;
            int a = int(63 * std::min(1.0f, density * 1.8f) * fade);
            if (a < 2) continue;
            if (a > 55 && fade < 1) a = 55;
            float s = shade / density;  // lit from the top left
            c.set(x, y, s > 0.45f ? powderEdge : s > 0.1f ? powderShade : white, a);
        }
    // a few single flakes ahead of the cloud
    for (int i = 0; i < 5; i++) {
        int x = int(30 - (3 + i * 1.3f) * age * 0.9f), y = int(24 - (2 + (i * 7) % 5) * age * 0.5f);
        if (x >= 0 && y >= 0 && f < 8) c.set(x, y, white, f < 6 ? 63 : 40);
    }
    return c;
}

}  // namespace

std::vector<Picture> makeSkierFigures() {
    return {makeStrip("player.png", 9, playerFrame), makeStrip("skis.png", 7, skisFrame),
            makeStrip("puff.png", 9, puffFrame), makeStrip("hand.png", 5, handFrame)};
}
