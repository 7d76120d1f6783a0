// Composing a frame: where every layer, sprite, text and present lands, read
// back from small hand-made pictures whose pixels say what they are. Sprite
// frames are 2 x 2 blocks of their own codes, each glyph of the font leaves one
// pixel naming its character, and the presents' texture is one colour.
#include "fake_platform.h"
#include "fixtures.h"
#include "game/frame.h"
#include "game/objects.h"
#include "game/session.h"
#include "game/tick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Place = std::pair<int, int>;
using Places = std::vector<Place>;

constexpr uint16_t untouched = 0x0841;  // the screen before each frame
constexpr uint16_t glyphMark = 0x4000;  // + character - 32, at cell pixel (1, 1)
constexpr uint16_t presentColour = 0x6000;
constexpr uint16_t sky = terrainSky;
constexpr int glyphAdvance = 7;

Screen& testScreen() { return fixtures::testScreen(); }
uint16_t& pixel(int x, int y) { return testScreen().pixels[rowOffset320[y] + x]; }

// A strip of 2 x 2 opaque frames; pixel (j, i) of frame f is 0x5000 + 64 id + 4f + 2i + j.
std::vector<uint16_t> stripPixels[13];

Sprite* codedSprite(int id, uint16_t frames) {
    const uint16_t width = uint16_t(2 * frames);
    std::vector<uint16_t>& px = stripPixels[id];
    px.resize(size_t(width) * 4);
    for (int f = 0; f < frames; f++)
        for (int i = 0; i < 2; i++)
            for (int j = 0; j < 2; j++) {
                px[size_t(i) * width + 2 * f + j] = uint16_t(0x5000 + 64 * id + 4 * f + 2 * i + j);
                px[size_t(i + 2) * width + 2 * f + j] = 0x07E0;  // full opacity
            }
    return new Sprite(new Image(fixtures::handImage(&testScreen(), width, 4, px)), frames);
}

// Every place where the top-left pixel of the sprite's frame was drawn.
Places placesOf(const Sprite* sprite, uint16_t frame = 0) {
    const uint16_t mark = sprite->image->pixels[sprite->frameWidth * frame];
    Places found;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            if (pixel(x, y) == mark) found.push_back({x, y});
    return found;
}

// The characters drawn at (x, y), one per glyph mark; '?' where there is none.
std::string readText(int x, int y, size_t length) {
    std::string text;
    for (size_t k = 0; k < length; k++) {
        const int sx = x + glyphAdvance * int(k) + 1, sy = y + 1;
        const uint16_t v = sx > 0 && sx < 320 && sy > 0 && sy < 240 ? pixel(sx, sy) : 0;
        text += v >= glyphMark && v < glyphMark + 91 ? char(32 + v - glyphMark) : '?';
    }
    return text;
}

int countOf(uint16_t value) { return int(std::count(testScreen().pixels, testScreen().pixels + 320 * 240, value)); }

int glyphsOnScreen() {
    const uint16_t* px = testScreen().pixels;
    return int(std::count_if(px, px + 320 * 240, [](uint16_t v) { return v >= glyphMark && v < glyphMark + 91; }));
}

std::vector<uint16_t> layerPixels[3];

// The game's objects, made once for the whole program from the pictures above and
// the game's own model.
void makeObjects() {
    static bool made = false;
    if (made) return;
    made = true;
    screen = &testScreen();

    std::vector<uint16_t> sheet(128 * 54, 0);
    for (int g = 0; g < 91; g++) sheet[(9 * (g / 16) + 1) * 128 + 8 * (g % 16) + 1] = uint16_t(glyphMark + g);
    gameFont = new Font(fixtures::writePicture("marks.png", 128, 54, sheet).c_str(), screen, 7, 8);

    for (int k = 0; k < 3; k++) {
        layerPixels[k].assign(512 * 64, sky);
        horizonImages[k] = new Image(fixtures::handImage(screen, 512, 64, layerPixels[k]));
    }

    int id = 0;
    logoSprite = codedSprite(id++, 1);
    santaSprite = codedSprite(id++, 3);
    noseSprite = codedSprite(id++, 4);
    for (Sprite*& d : deerSprites) d = codedSprite(id++, 2);
    playerSprite = codedSprite(id++, 9);
    for (Sprite*& s : skiSprites) s = codedSprite(id++, 7);
    puffSprite = codedSprite(id++, 9);
    handSprite = codedSprite(id++, 5);
    zzzSprite = codedSprite(id++, 5);

    const std::vector<uint16_t> texels(256 * 256, presentColour);
    presentMesh = new Mesh("data/gp2x.ase", fixtures::writePicture("plain.png", 256, 256, texels).c_str(), screen,
                           28, 52, 70);
    presentMesh->depth = -50;
}

struct Frame : ::testing::Test {
    Session g;

    void SetUp() override {
        makeObjects();
        FakePlatform::install();
        g = Session();
        g.parallaxY = 150;
        g.messageTimer = 0;
        // Layer 1 says which of its columns each pixel is; layers 2 and 3 and the
        // snow are clear unless a test paints them.
        for (int i = 0; i < 64; i++)
            for (int c = 0; c < 512; c++) layerPixels[0][rowOffset512[i] + c] = uint16_t(c + 512 * (i & 31));
        std::fill(layerPixels[1].begin(), layerPixels[1].end(), sky);
        std::fill(layerPixels[2].begin(), layerPixels[2].end(), sky);
        for (uint16_t& p : g.terrain.pixels) p = sky;
        for (uint16_t& h : g.terrain.heights) h = 100;
    }
    void TearDown() override { FakePlatform::uninstall(); }
    // Drawing reads the game and leaves it as it was.
    void compose() {
        std::fill_n(testScreen().pixels, 320 * 240, untouched);
        const Session before = g;
        composeFrame(g, testScreen());
        EXPECT_TRUE(g == before) << "drawing changed the game";
    }
    Present& presentAt(int x, int y) {
        Present p(0, 0, g.random);
        p.x = x * 256;
        p.y = y * 256;
        p.vx = 0;
        p.pitch = p.yaw = 0;
        g.presents.push_back(p);
        return g.presents.back();
    }
};

// ---- sprites ----

TEST_F(Frame, SantaAndTheReindeerBobWithTheTick) {
    // Rows worked out by hand from the sine table: each bob takes 10t plus its own
    // phase modulo 628 as a 32-bit unsigned value (the third case wraps). The ticks
    // are chosen so that any other phase changes at least one row.
    struct Case {
        uint32_t t;
        int16_t leadBob;
        int santa, deer[4], nose;
    } cases[] = {
        {0, -8, 40, {40, 46, 37, 42}, 52},         {57, -3, 45, {46, 51, 42, 47}, 57},
        {429496730, -8, 39, {40, 45, 37, 42}, 52}, {35, 9, 43, {52, 56, 54, 59}, 69},
        {66, -10, 36, {38, 43, 36, 40}, 50},       {25, 2, 34, {43, 47, 46, 52}, 62},
        {62, -7, 40, {41, 46, 38, 43}, 53},        {81, -5, 30, {37, 42, 40, 45}, 55},
        {2, -9, 38, {38, 44, 36, 41}, 51},         {51, 3, 49, {51, 57, 48, 53}, 63},
    };
    const int deerColumn[4] = {70, 80, 30, 40};
    g.screenState = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t);
        g.tickCount = c.t;
        compose();
        EXPECT_EQ(placesOf(santaSprite), (Places{{120, c.santa}}));
        for (int k = 0; k < 4; k++)
            EXPECT_EQ(placesOf(deerSprites[k]), (Places{{deerColumn[k], c.deer[k]}})) << "reindeer " << k;
        EXPECT_EQ(placesOf(noseSprite), (Places{{40, c.nose}}));
    }
}

TEST_F(Frame, TheSkierHisSkisAndHisHands) {
    // The hands circle at radius 15, the one behind half a radian ahead of the one
    // in front; an angle below zero is taken as a large unsigned number.
    struct Case {
        int16_t x, y;
        uint32_t handAngle;
        Place handBehind, ski0, player, ski1, handFront;
    } cases[] = {
        {200, 150, 0u, {200, 156}, {192, 182}, {200, 160}, {195, 185}, {206, 155}},
        {100, 160, 600u, {104, 165}, {92, 192}, {100, 170}, {95, 195}, {110, 165}},
        {150, 170, 4294967290u, {151, 176}, {142, 202}, {150, 180}, {145, 205}, {165, 178}},
        {250, 177, 1234u, {253, 182}, {242, 209}, {250, 187}, {245, 212}, {259, 182}},
    };
    g.screenState = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "skier at " << c.x << "," << c.y << " hand angle " << c.handAngle);
        g.playerX = c.x;
        g.playerY = c.y;
        g.handAngle = c.handAngle;
        compose();
        Places hands{c.handBehind, c.handFront};
        std::sort(hands.begin(), hands.end(), [](const Place& a, const Place& b) {
            return std::make_pair(a.second, a.first) < std::make_pair(b.second, b.first);
        });
        EXPECT_EQ(placesOf(handSprite), hands) << "the two hands";
        EXPECT_EQ(placesOf(skiSprites[0]), Places{c.ski0});
        EXPECT_EQ(placesOf(playerSprite), Places{c.player});
        EXPECT_EQ(placesOf(skiSprites[1]), Places{c.ski1});
    }
}

TEST_F(Frame, OnlyTheSkierOutsidePlay) {
    for (int32_t state : {2, 1}) {
        g.screenState = state;
        compose();
        EXPECT_TRUE(placesOf(santaSprite).empty()) << state;
        EXPECT_TRUE(placesOf(deerSprites[3]).empty()) << state;
        EXPECT_TRUE(placesOf(zzzSprite).empty()) << state;
        EXPECT_EQ(placesOf(playerSprite), (Places{{200, 160}})) << state;
        EXPECT_EQ(placesOf(logoSprite), (Places{{1, 10}})) << state;
    }
}

TEST_F(Frame, SnoreShowsFor30TicksAndPuffFor18) {
    // The snore moves 10 columns right with each of its frames.
    struct Case {
        uint32_t t;
        bool snore, puff;
    } cases[] = {
        {0, true, true},    {17, true, true},   {18, true, false},  {29, true, false},
        {30, false, false}, {35, false, false}, {36, false, true},  {53, false, true},
        {54, false, false}, {59, false, false}, {60, true, false},  {72, true, true},
        {89, true, true},   {90, false, false},
    };
    g.screenState = 0;
    g.frames.zzz = 3;
    for (const Case& c : cases) {
        g.tickCount = c.t;
        compose();
        EXPECT_EQ(placesOf(zzzSprite, 3), (c.snore ? Places{{160, 15}} : Places{})) << "snore at t " << c.t;
        EXPECT_EQ(placesOf(puffSprite), (c.puff ? Places{{170, 170}} : Places{})) << "puff at t " << c.t;
    }
}

// ---- texts ----

TEST_F(Frame, StatusLineHasSixDigitsAndAFiveCharacterGauge) {
    struct Case {
        int32_t score, misses;
        const char* line;
    } cases[] = {
        {0, 0, "score 000000   misses ....."},     {1200, 2, "score 001200   misses XX..."},
        {100, 5, "score 000100   misses XXXXX"},    {999900, 1, "score 999900   misses X...."},
        {1234500, 4, "score 1234500   misses XXXX."},
    };
    g.screenState = 0;
    for (const Case& c : cases) {
        g.score = c.score;
        g.misses = c.misses;
        compose();
        const std::string want = c.line;
        EXPECT_EQ(readText(10, 10, want.size()), want);
        EXPECT_EQ(glyphsOnScreen(), int(want.size())) << want;
    }
}

TEST_F(Frame, SpeechHangsBelowTheLeadReindeerWhileItsTimerRuns) {
    struct Case {
        uint32_t t;
        uint16_t timer, index;
        bool over;
        int row;  // the lead reindeer's bob + 80, or -1 for no message
    } cases[] = {
        {0, 30, 0, false, 72},  {35, 1, 3, false, 89}, {57, 12, 2, false, 77},
        {35, 0, 1, false, -1},  {35, 30, 1, true, -1},
    };
    g.screenState = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t << " timer " << c.timer << " over " << c.over);
        g.tickCount = c.t;
        g.messageTimer = c.timer;
        g.messageIndex = c.index;
        g.gameOver = c.over;
        compose();
        const std::string said = messageTexts[c.index];
        if (c.row >= 0) {
            EXPECT_EQ(readText(10, c.row, said.size()), said);
        }
        const int others = c.over ? 27 + 12 + 16 : 27;  // the status line and the game-over texts
        EXPECT_EQ(glyphsOnScreen(), others + (c.row >= 0 ? int(said.size()) : 0));
    }
}

TEST_F(Frame, TextsOfEachScreen) {
    struct Text {
        int x, y;
        const char* text;
    };
    const std::vector<Text> story = {
        {25, 100, "Santa is on his way to distribute the"}, {25, 110, "presents but has fallen asleep during"},
        {25, 120, "the journey to the city. You must get"}, {25, 130, "your skis, catch Santa and try to save"},
        {25, 140, "the precious falling presents."},         {25, 160, "Only YOU can save Christmas!"},
        {100, 185, "press B to start"},
    };
    const std::vector<Text> credits = {
        {25, 100, "design ...................... quillmor"}, {25, 110, "programming ................. brisklet"},
        {25, 120, "graphics ...................... morvin"}, {25, 130, "                              brisklet"},
        {25, 140, "music ......................... morvin"}, {25, 150, "testing ........................ tundo"},
        {25, 160, "                                selvan"}, {25, 170, "                                   oki"},
        {100, 185, "press B to start"},
    };
    const Text status{10, 10, "score 000300   misses X...."};
    struct Case {
        const char* what;
        int32_t state;
        bool over;
        uint16_t gotIt, missed;
        std::vector<Text> texts;
    } cases[] = {
        {"story", 2, false, 0, 0, story},
        {"credits", 1, false, 0, 0, credits},
        {"play", 0, false, 0, 0, {status}},
        {"play, caught and missed", 0, false, 3, 1, {status, {90, 170, "got it!"}, {33, 140, "missed!"}}},
        {"game over", 0, true, 0, 0, {status, {104, 120, "   GAME OVER"}, {100, 140, "press B to start"}}},
        {"got it behind the story", 2, false, 20, 0, [&] {
             std::vector<Text> t = story;
             t.push_back({90, 170, "got it!"});
             return t;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.screenState = c.state;
        g.gameOver = c.over;
        g.score = 300;
        g.misses = 1;
        g.gotItTimer = c.gotIt;
        g.gotItX = 90;
        g.gotItY = 170;
        g.missedTimer = c.missed;
        g.missedX = 33;
        g.missedY = 140;
        compose();
        int glyphs = 0;
        for (const Text& t : c.texts) {
            const std::string want = t.text;
            EXPECT_EQ(readText(t.x, t.y, want.size()), want) << "at " << t.x << "," << t.y;
            glyphs += int(want.size());
        }
        EXPECT_EQ(glyphsOnScreen(), glyphs) << "no other text";
    }
}

// ---- the background and the snow ----

// Layer 1 is copied whole from column scroll mod 512 on; layers 2 and 3 land
// lower as the ground does, keyed, after their own band rows are cleared to black
// and grey; the snow's lower 50 rows go over all of it, keyed. Rows 128..159 that
// no layer covers keep what was there.
TEST_F(Frame, BackgroundAndSnowFollowTheLayerRules) {
    std::mt19937 random(16);
    const auto paint = [&](std::vector<uint16_t>& px, int keyedOneIn) {
        for (uint16_t& p : px) p = random() % keyedOneIn == 0 ? sky : uint16_t(random() % 0xF000);
    };
    for (int k = 0; k < 3; k++) paint(layerPixels[k], k == 0 ? 8 : 3);
    std::vector<uint16_t> strip(g.terrain.pixels.begin(), g.terrain.pixels.end());
    paint(strip, 2);
    std::copy(strip.begin(), strip.end(), g.terrain.pixels.begin());

    struct Case {
        uint16_t scroll1, scroll2, scroll3;
        int16_t parallax;
    } cases[] = {
        {0, 0, 0, 150},         {65535, 65535, 65535, 144}, {1, 511, 512, 145},
        {300, 40000, 193, 177}, {65024, 212, 65535, 146},   {511, 1, 0, 176},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scrolls " << c.scroll1 << " " << c.scroll2 << " " << c.scroll3
                                        << " parallax " << c.parallax);
        g.horizonScroll1 = c.scroll1;
        g.horizonScroll2 = c.scroll2;
        g.horizonScroll3 = c.scroll3;
        g.parallaxY = c.parallax;
        std::vector<uint16_t> want(320 * 240);
        for (uint16_t& p : want) p = uint16_t(random());
        std::copy(want.begin(), want.end(), testScreen().pixels);

        const auto layer = [&](int k, int row, int column, uint16_t scroll) {
            return layerPixels[k][512 * row + (scroll + column) % 512];
        };
        for (int i = 0; i < 64; i++)
            for (int j = 0; j < 320; j++) want[320 * (64 + i) + j] = layer(0, i, j, c.scroll1);
        for (int i = 0; i < 64; i++)
            for (int j = 0; j < 320; j++) {
                want[320 * i + j] = 0;
                const uint16_t p = layer(1, i, j, c.scroll2);
                if (p != sky) want[320 * (160 + i - c.parallax / 3) + j] = p;
            }
        for (int i = 0; i < 64; i++)
            for (int j = 0; j < 320; j++) {
                want[320 * (160 + i) + j] = 0xC618;
                const uint16_t p = layer(2, i, j, c.scroll3);
                if (p != sky) want[320 * (200 + i - c.parallax / 2) + j] = p;
            }
        for (int i = 0; i < 50; i++)
            for (int j = 0; j < 320; j++)
                if (strip[320 * (70 + i) + j] != sky) want[320 * (190 + i) + j] = strip[320 * (70 + i) + j];

        drawBackground(g, testScreen());
        drawTerrain(g, testScreen());
        for (int y = 0; y < 240; y++)
            for (int x = 0; x < 320; x++)
                if (pixel(x, y) != want[320 * y + x]) FAIL() << "first difference at " << x << "," << y;
    }
}

// ---- presents ----

TEST_F(Frame, PresentsAreDrawnInPlayAtTheirCentreUnderTheSnow) {
    g.screenState = 0;
    presentAt(160, 192);
    compose();
    std::vector<Place> present;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            if (pixel(x, y) == presentColour) present.push_back({x, y});
    const auto below = std::count_if(present.begin(), present.end(), [](const Place& p) { return p.second >= 190; });
    ASSERT_GT(below, 20) << "the present should reach into the snow rows";
    ASSERT_GT(present.size() - below, 20u);

    // Moved by (-40, -60), it is the same picture moved.
    g.presents.clear();
    presentAt(120, 132);
    compose();
    for (const Place& p : present) EXPECT_EQ(pixel(p.first - 40, p.second - 60), presentColour);
    EXPECT_EQ(countOf(presentColour), int(present.size()));

    // The snow is drawn after the presents and covers them.
    g.presents.clear();
    presentAt(160, 192);
    for (int i = 70; i < 120; i++)
        for (int j = 0; j < 320; j++) g.terrain.pixels[320 * i + j] = terrainSnow;
    compose();
    EXPECT_EQ(countOf(presentColour), int(present.size() - below));

    for (int32_t state : {1, 2}) {
        g.screenState = state;
        compose();
        EXPECT_EQ(countOf(presentColour), 0) << "screen " << state;
    }
}

// A lost game shows the presents that were falling when it was lost (the tick
// keeps them aside for one tick), and none in play.
TEST_F(Frame, GameOverDrawsTheLostPresents) {
    g.screenState = 0;
    presentAt(100, 100).done = true;  // a present already spent is still drawn
    presentAt(220, 100);
    compose();
    const int both = countOf(presentColour);
    EXPECT_GT(both, 100);

    g.gameOver = true;
    g.lostPresents.swap(g.presents);
    compose();
    EXPECT_EQ(countOf(presentColour), both);
    g.lostPresents.clear();
    compose();
    EXPECT_EQ(countOf(presentColour), 0);
}

TEST_F(Frame, PresentCaughtInTheLastTickOfABatchIsDrawnOnceMore) {
    // Caught in the first tick of a batch of 1 or 2: a second tick removes it
    // before the frame.
    for (uint32_t ticks : {1u, 2u}) {
        SetUp();
        g.screenState = 0;
        g.playerX = 200;
        presentAt(210, 199);  // inside the catch box after its fall of one row
        FakePlatform::now = 50 * ticks - 49;
        ASSERT_TRUE(runFrame(g, FakePlatform::now));
        compose();
        EXPECT_EQ(g.tickCount, ticks);
        EXPECT_EQ(g.score, 100);
        EXPECT_EQ(g.presents.size(), 2u - ticks);
        EXPECT_EQ(countOf(presentColour) > 0, ticks == 1) << ticks << " ticks";
        TearDown();
    }
}

}  // namespace
