// The figures of the sky: Santa's sleigh, his reindeer, the lead's glowing nose and
// the snore. Everyone flies left, so heads and the sleigh's front face left.
#include "artgen.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint16_t suitRed = rgb(224, 44, 52), suitDark = rgb(150, 24, 40);
constexpr uint16_t fur = rgb(250, 250, 250), furShade = rgb(196, 212, 236);
constexpr uint16_t skin = rgb(252, 204, 164), cheek = rgb(244, 132, 124);
constexpr uint16_t sleighGreen = rgb(36, 150, 84), sleighDark = rgb(20, 96, 60);
constexpr uint16_t gold = rgb(252, 204, 56), goldDark = rgb(196, 132, 28);
constexpr uint16_t sack = rgb(178, 124, 70), sackDark = rgb(128, 84, 44);
constexpr uint16_t boxBlue = rgb(64, 120, 236), boxPink = rgb(236, 96, 180);
constexpr uint16_t deerBrown = rgb(158, 98, 52), deerLight = rgb(222, 178, 124), deerDark = rgb(112, 66, 32);
constexpr uint16_t antler = rgb(236, 214, 164), rein = rgb(120, 30, 30);

// Each part is painted on its own layer and outlined before it goes on, so
// parts stay apart from one another even where their colours are close.
struct Layered {
    Canvas out;
    Canvas part;
    Layered(int w, int h) : out(w, h), part(w, h) {}
    Canvas& begin() {
        part = Canvas(out.w, out.h);
        return part;
    }
    void end() {
        part.outline(inkDark);
        out.paste(part, 0, 0);
    }
};

Canvas santaFrame(int f) {
    const int breathe = f == 1 ? -1 : 0;     // his chest rises with every snore
    const float droop = f == 2 ? 1.0f : 0.0f;  // and the hat's tip nods after it
    Layered L(80, 44);

    Canvas& bag = L.begin();  // the sack of presents behind him
    bag.ellipse(59, 19, 13, 10, sack);
    bag.ellipse(63, 23, 8, 5, sackDark);
    bag.tint(64, 22, sack);
    L.end();
    Canvas& boxes = L.begin();  // presents peeking out of the sack
    boxes.rect(49, 5, 57, 12, boxBlue);
    boxes.rect(52, 5, 53, 12, gold);
    boxes.rect(49, 8, 57, 9, gold);
    boxes.rect(60, 2, 67, 10, boxPink);
    boxes.rect(63, 2, 64, 10, fur);
    boxes.rect(58, 10, 71, 12, sack);
    L.end();

    Canvas& body = L.begin();  // Santa, slumped forward over the rim
    body.ellipse(30, 19 + breathe, 10, 8, suitRed);
    body.ellipse(33, 22 + breathe, 6, 4, suitDark);
    body.tint(33, 22 + breathe, suitRed);
    body.thick(22, 14 + breathe, 22, 24, 1.6f, fur);  // the coat's fur seam
    L.end();
    Canvas& arm = L.begin();
    arm.ellipse(22, 21 + breathe, 5, 3, suitRed);
    arm.disc(16.5f, 22, 2.3f, rgb(60, 50, 60));  // a black mitten on the rim
    L.end();
    Canvas& head = L.begin();
    head.disc(27, 10 + breathe, 5.5f, skin);
    head.set(23, 10 + breathe, inkDark);
    head.set(24, 10 + breathe, inkDark);  // eyes shut
    head.disc(25.5f, 12 + breathe, 1.3f, cheek);
    L.end();
    Canvas& beard = L.begin();
    beard.ellipse(24, 16 + breathe, 5.5f, 5, fur);
    beard.ellipse(21, 12.5f + breathe, 3, 1.6f, fur);
    beard.ellipse(25, 18 + breathe, 3, 2.5f, furShade);
    beard.tint(25, 18 + breathe, fur);
    L.end();
    Canvas& nose = L.begin();
    nose.disc(20.5f, 11 + breathe, 1.6f, cheek);
    L.end();
    Canvas& hat = L.begin();
    hat.poly({{21, 6.5f + breathe}, {33, 6.5f + breathe}, {41, 8 + droop}, {44, 12 + droop}, {38, 10 + droop},
              {31, 8.0f + breathe}},
             suitRed);
    hat.thick(21, 6 + breathe, 33, 6 + breathe, 1.4f, fur);
    hat.disc(44.5f, 12.5f + droop, 2.3f, fur);
    L.end();

    Canvas& sleigh = L.begin();
    sleigh.poly({{12, 22}, {64, 23}, {68, 10}, {77, 8}, {77, 16}, {74, 32}, {68, 36}, {20, 36}, {13, 31}},
                sleighGreen);
    sleigh.disc(10, 22, 5, sleighGreen);  // the curled prow
    sleigh.disc(9.5f, 21.5f, 2.2f, sleighDark);
    sleigh.disc(10.5f, 21, 0.9f, sleighGreen);
    for (int x = 14; x < 73; x++) sleigh.tint(x, 33, sleighDark), sleigh.tint(x, 34, sleighDark);
    sleigh.thick(13, 24, 64, 25, 0.7f, gold);  // gold trim along the rim
    sleigh.thick(64, 25, 69, 11, 0.7f, gold);
    for (int i = 0; i < 4; i++) sleigh.disc(24 + 12 * i, 29.5f, 1.3f, gold);
    L.end();
    Canvas& runner = L.begin();
    runner.thick(10, 40, 70, 40, 0.9f, gold);
    runner.thick(10, 40, 5, 38, 0.9f, gold);
    runner.thick(5, 38, 4, 33, 0.9f, gold);
    for (int x : {22, 44, 64}) runner.thick(float(x), 36, float(x), 39, 0.7f, goldDark);
    L.end();

    Canvas& lamp = L.begin();  // a lantern on the prow, flickering
    const uint16_t flame[3] = {rgb(255, 236, 120), rgb(255, 200, 64), rgb(255, 248, 200)};
    lamp.thick(7, 16, 7, 13, 0.6f, goldDark);
    lamp.rect(5, 8, 9, 12, flame[f]);
    lamp.rect(5, 7, 9, 7, goldDark);
    L.end();
    return L.out;
}

Canvas deerFrame(int f) {
    Layered L(36, 30);
    Canvas& legs = L.begin();
    if (f == 0) {  // stretched out in a flying gallop
        legs.thick(15, 19, 9, 25, 1, deerDark);
        legs.thick(18, 20, 13, 27, 1, deerBrown);
        legs.thick(28, 19, 34, 23, 1, deerDark);
        legs.thick(26, 20, 32, 26, 1, deerBrown);
    } else {  // gathered in
        legs.thick(15, 19, 12, 24, 1, deerDark);
        legs.thick(12, 24, 15, 26, 0.9f, deerDark);
        legs.thick(18, 20, 16, 25, 1, deerBrown);
        legs.thick(16, 25, 19, 27, 0.9f, deerBrown);
        legs.thick(28, 19, 27, 24, 1, deerDark);
        legs.thick(27, 24, 31, 26, 0.9f, deerDark);
        legs.thick(26, 20, 24, 25, 1, deerBrown);
        legs.thick(24, 25, 28, 27, 0.9f, deerBrown);
    }
    L.end();
    Canvas& tail = L.begin();
    tail.disc(33, 12.5f, 1.8f, fur);
    L.end();
    Canvas& body = L.begin();
    body.ellipse(22, 16, 10.5f, 5.5f, deerBrown);
    body.ellipse(21, 19.5f, 7, 2.2f, deerLight);
    body.tint(21, 19, deerBrown);
    body.poly({{9, 9}, {14, 8}, {18, 14}, {13, 18}}, deerBrown);  // neck
    L.end();
    Canvas& harness = L.begin();
    harness.thick(15, 11, 17, 20, 1.1f, suitRed);
    harness.disc(16, 21.5f, 1.6f, gold);
    L.end();
    Canvas& antlers = L.begin();
    antlers.thick(9, 6, 7, 1, 0.6f, antler);
    antlers.thick(7.5f, 3, 4, 1, 0.6f, antler);
    antlers.thick(12, 6, 14, 1, 0.6f, antler);
    antlers.thick(13, 3, 16, 2, 0.6f, antler);
    L.end();
    Canvas& head = L.begin();
    head.ellipse(8.5f, 10.5f, 4, 3.5f, deerBrown);
    head.ellipse(6, 13, 3.5f, 2.2f, deerLight);
    head.poly({{10, 7}, {14, 5}, {12.5f, 9}}, deerBrown);  // ear
    head.set(8, 10, inkDark);
    head.disc(3.5f, 13.5f, 1.2f, rgb(60, 36, 30));  // an ordinary nose: only the lead's glows
    L.end();
    L.out.line(18, 15, 35, 14, rein);
    return L.out;
}

// A red glow that swells and shrinks; its centre sits on the lead's nose.
Canvas noseFrame(int f) {
    Canvas c(9, 9);
    const float halo[4] = {2.6f, 3.4f, 4.4f, 3.4f};
    for (int y = 0; y < 9; y++)
        for (int x = 0; x < 9; x++) {
            float d = std::hypot(x + 0.5f - 4.5f, y + 0.5f - 4.5f);
            if (d <= 1.8f) {
                c.set(x, y, d < 0.8f ? rgb(255, 220, 210) : rgb(255, 40, 40));
            } else if (d < halo[f]) {
                int a = int(50 * (1 - (d - 1.8f) / (halo[f] - 1.8f))) + 4;
                c.set(x, y, rgb(255, 96, 80), a);
            }
        }
    c.set(3, 3, rgb(255, 250, 250));
    return c;
}

// One "z" per frame, growing and rising; the game slides each frame 10 pixels on.
// The game draws it at y 15, under the status line, whose outlined text ends at
// row 18: the ink, outline included, stays at the frame's row 5 and below, so
// screen row 19 stays clear between them and the last, largest letters stop
// rising rather than crowd the misses gauge.
Canvas snoreFrame(int f) {
    Canvas c(20, 20);
    const float s = 5.0f + 1.5f * f;  // letter size
    const float x0 = 2, y0 = std::max(7.0f, 18 - s - 1.2f * f);
    const float r = f < 1 ? 0.6f : 0.9f;
    Canvas z(20, 20);
    z.thick(x0, y0, x0 + s, y0, r, fur);
    z.thick(x0 + s, y0, x0, y0 + s, r, fur);
    z.thick(x0, y0 + s, x0 + s, y0 + s, r, fur);
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 20; x++)
            if (y > y0 + s * 0.5f) z.tint(x, y, rgb(200, 224, 255));
    z.outline(inkDark);
    c.paste(z, 0, 0);
    if (f == 4)  // the last one fades into the night
        for (auto& a : c.alpha)
            if (a) a = 40;
    return c;
}

}  // namespace

Picture makeStrip(const char* name, int frameCount, Canvas (*frame)(int)) {
    std::vector<Canvas> frames;
    for (int f = 0; f < frameCount; f++) frames.push_back(frame(f));
    Picture p(name);
    p.pixels = packStrip(frames, p.w, p.h);
    return p;
}

std::vector<Picture> makeSkyFigures() {
    return {makeStrip("santa.png", 3, santaFrame), makeStrip("nose.png", 4, noseFrame),
            makeStrip("deer.png", 2, deerFrame), makeStrip("zzzzz.png", 5, snoreFrame)};
}
