// The SDL 2 backend on the screens the game meets (handhelds from 640 x 480 to
// 1280 x 720, a television at 1920 x 1080): the picture at the largest whole
// multiple that fits, centred, every game pixel a whole square block, black
// around it; and a pad read through SDL_GameController as the player's
// SDL_GAMECONTROLLERCONFIG maps it, its pause button pressing P. Runs under
// SDL's dummy video driver, whose window is a frame buffer in memory.
#include "backend/backend.h"
#include "backend/fit.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Screen {
    int32_t width, height;
    Fit fit;
};

const Screen screens[] = {
    {640, 480, {0, 0, 2}},       {720, 720, {40, 120, 2}},    {854, 480, {107, 0, 2}},
    {960, 544, {160, 32, 2}},    {1280, 720, {160, 0, 3}},    {1920, 1080, {320, 60, 4}},
    {960, 720, {0, 0, 3}},       {320, 240, {0, 0, 1}},       {959, 719, {159, 119, 2}},
    // Smaller than the picture: one to one, centred, its edges cut.
    {300, 200, {-10, -20, 1}},
};

TEST(Fit, LargestWholeMultipleCentred) {
    for (const Screen& s : screens) {
        const Fit fit = Fit::of(s.width, s.height, 320, 240);
        EXPECT_EQ(fit.scale, s.fit.scale) << s.width << " x " << s.height;
        EXPECT_EQ(fit.x, s.fit.x) << s.width << " x " << s.height;
        EXPECT_EQ(fit.y, s.fit.y) << s.width << " x " << s.height;
    }
}

// The one window and renderer the backend made.
SDL_Renderer* backendRenderer(SDL_Window*& window) {
    for (Uint32 id = 1; id < 64; id++)
        if ((window = SDL_GetWindowFromID(id))) return SDL_GetRenderer(window);
    return nullptr;
}

struct Sdl2Backend : ::testing::Test {
    static inline Video video;
    static inline SDL_Window* window;
    static inline SDL_Renderer* renderer;
    static inline SDL_Joystick* virtualPad;

    // The pad's mapping names a virtual pad by its GUID, which SDL makes up;
    // the mapping must be in the environment before SDL starts its joysticks,
    // as a port manager puts it there. The GUID is written twice: as SDL
    // reports it and with its name checksum zeroed, the form mapping
    // databases use, which newer SDL 2 looks for.
    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 12, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
        char guid[33];
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
        SDL_JoystickDetachVirtual(index);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        // Raw buttons in an order of their own, as a handheld's may be.
        const std::string buttons =
            ",Handheld pad,a:b5,b:b4,x:b1,y:b0,back:b6,start:b7,leftshoulder:b2,rightshoulder:b3,"
            "dpup:b8,dpdown:b9,dpleft:b10,dpright:b11,leftx:a0,lefty:a1,";
        std::string zeroed = guid;
        zeroed.replace(4, 4, "0000");
        setenv("SDL_GAMECONTROLLERCONFIG", (guid + buttons + "\n" + zeroed + buttons).c_str(), 1);
        // The dummy driver's window never has the focus, without which SDL
        // ignores pads; a real screen's has it.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);

        video = openVideo(320, 240, 16);
        renderer = backendRenderer(window);
        ASSERT_NE(renderer, nullptr);
        index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 12, 0);
        virtualPad = SDL_JoystickOpen(index);
        ASSERT_NE(virtualPad, nullptr) << SDL_GetError();
    }

    // Every raw button up, the stick resting, the backend's view refreshed and
    // its events drained.
    void SetUp() override {
        for (int b = 0; b < 12; b++) SDL_JoystickSetVirtualButton(virtualPad, b, 0);
        SDL_JoystickSetVirtualAxis(virtualPad, 0, 0);
        SDL_JoystickSetVirtualAxis(virtualPad, 1, 0);
        backendJoystickUpdate();
        drainKeyPresses();
    }

    static int drainKeyPresses(uint16_t key = keyP) {
        int presses = 0;
        InputEvent event;
        while (backendPollEvent(&event))
            if (event.type == InputEvent::keyDown && event.key == key) presses++;
        return presses;
    }

    static std::vector<int> handheldHeld(SDL_Joystick* pad) {
        std::vector<int> held;
        for (int b = 0; b < padButtonCount; b++)
            if (backendJoystickButton(pad, b)) held.push_back(b);
        return held;
    }
};

// Sixteen colours far apart, one for each game pixel of a 4 x 4 tile, so a
// block drawn a pixel off, or a pixel wider than its neighbours, shows.
uint16_t patternAt(int x, int y) {
    return uint16_t(((x % 4) * 8 + 4) << 11 | ((y % 4) * 16 + 8) << 5 | (((x + y) % 2) * 16 + 8));
}

// Whether a screen pixel shows the game pixel: the renderer may widen RGB565
// to 24 bits with a rounding of its own, so each channel may be a little off.
bool shows(uint32_t screen, uint16_t game) {
    const int r = (game >> 11) << 3, g = ((game >> 5) & 63) << 2, b = (game & 31) << 3;
    return std::abs(int(screen >> 16 & 255) - r) <= 8 && std::abs(int(screen >> 8 & 255) - g) <= 8 &&
           std::abs(int(screen & 255) - b) <= 8;
}

TEST_F(Sdl2Backend, EveryScreenShowsWholeBlocksCentredOnBlack) {
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) video.pixels[y * 320 + x] = patternAt(x, y);
    for (const Screen& s : screens) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
        SDL_SetWindowSize(window, s.width, s.height);
        showVideo(video, 320, 240);
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        ASSERT_EQ(w, s.width);
        ASSERT_EQ(h, s.height);
        std::vector<uint32_t> shown(size_t(w) * h);
        ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shown.data(), w * 4), 0)
            << SDL_GetError();
        const Fit& fit = s.fit;
        int wrong = 0;
        for (int sy = 0; sy < h; sy++) {
            for (int sx = 0; sx < w; sx++) {
                const int gx = sx - fit.x, gy = sy - fit.y;
                const bool inside = gx >= 0 && gy >= 0 && gx < 320 * fit.scale && gy < 240 * fit.scale;
                const uint32_t pixel = shown[size_t(sy) * w + sx] & 0xFFFFFF;
                const bool right = inside ? shows(pixel, patternAt(gx / fit.scale, gy / fit.scale)) : pixel == 0;
                if (!right && wrong++ < 5)
                    ADD_FAILURE() << "screen pixel " << sx << "," << sy << " is " << std::hex << pixel
                                  << (inside ? ", not game pixel " : ", not black") << std::dec
                                  << gx / fit.scale << "," << gy / fit.scale;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    SDL_SetWindowSize(window, 960, 720);
}

struct RawCase {
    const char* what;
    std::vector<int> raw;  // raw buttons held
    std::vector<int> handheld;
};

TEST_F(Sdl2Backend, PadFollowsTheMappingInTheEnvironment) {
    SDL_Joystick* pad = backendJoystickOpen(0);
    ASSERT_NE(pad, nullptr);
    const RawCase cases[] = {
        {"nothing", {}, {}},
        {"A (raw 5)", {5}, {padB}},
        {"B (raw 4)", {4}, {padB}},
        {"Start (raw 7)", {7}, {padB}},
        {"Select (raw 6)", {6}, {padStart}},
        {"Select and Start together quit", {6, 7}, {padStart, padB}},
        {"shoulders (raw 2, 3)", {2, 3}, {padVolUp, padVolDown}},
        {"d-pad left (raw 10)", {10}, {padLeft}},
        {"d-pad up and right (raw 8, 11)", {8, 11}, {padUpRight}},
        {"X and Y (raw 1, 0) pause only", {0, 1}, {}},
    };
    for (const RawCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (int b = 0; b < 12; b++) SDL_JoystickSetVirtualButton(virtualPad, b, 0);
        for (int b : c.raw) SDL_JoystickSetVirtualButton(virtualPad, b, 1);
        backendJoystickUpdate();
        std::vector<int> want = c.handheld;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(handheldHeld(pad), want);
    }
    SDL_JoystickSetVirtualAxis(virtualPad, 0, -32768);
    backendJoystickUpdate();
    EXPECT_TRUE(backendJoystickButton(pad, padLeft)) << "the left stick steers";
}

TEST_F(Sdl2Backend, PauseButtonPressesPOncePerPress) {
    SDL_JoystickSetVirtualButton(virtualPad, 0, 1);  // Y
    backendJoystickUpdate();
    EXPECT_EQ(drainKeyPresses(), 1);
    backendJoystickUpdate();  // still held
    EXPECT_EQ(drainKeyPresses(), 0);
    SDL_JoystickSetVirtualButton(virtualPad, 1, 1);  // X as well, while Y is held
    backendJoystickUpdate();
    EXPECT_EQ(drainKeyPresses(), 0);
    SDL_JoystickSetVirtualButton(virtualPad, 0, 0);
    SDL_JoystickSetVirtualButton(virtualPad, 1, 0);
    backendJoystickUpdate();
    EXPECT_EQ(drainKeyPresses(), 0);
    SDL_JoystickSetVirtualButton(virtualPad, 1, 1);
    backendJoystickUpdate();
    EXPECT_EQ(drainKeyPresses(), 1) << "pressed again";
}

}  // namespace
