// The desktop backend with a real SDL gamepad: SDL 2 (under sdl12-compat)
// can attach a virtual game controller, which sdl12-compat then presents as
// SDL 1.2 joystick 0 exactly as it presents any pad SDL knows. Its buttons
// are numbered in SDL 2's controller order, so pressing one of them shows
// what the game reads from the same button of a physical pad.
#include "backend/backend.h"
#include "backend/gamepad.h"

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

// SDL 2's own calls, from the library sdl12-compat runs on.
struct Sdl2 {
    void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
    template <typename F> F get(const char* name) { return lib ? reinterpret_cast<F>(dlsym(lib, name)) : nullptr; }
    int (*initSubSystem)(Uint32) = get<int (*)(Uint32)>("SDL_InitSubSystem");
    int (*attachVirtual)(int, int, int, int) = get<int (*)(int, int, int, int)>("SDL_JoystickAttachVirtual");
    void* (*open)(int) = get<void* (*)(int)>("SDL_JoystickOpen");
    int (*setButton)(void*, int, Uint8) = get<int (*)(void*, int, Uint8)>("SDL_JoystickSetVirtualButton");
    int (*setAxis)(void*, int, Sint16) = get<int (*)(void*, int, Sint16)>("SDL_JoystickSetVirtualAxis");
};

constexpr Uint32 sdl2Joystick = 0x200, sdl2GameController = 0x2000;
constexpr int sdl2ControllerType = 1;  // SDL_JOYSTICK_TYPE_GAMECONTROLLER

// SDL 2's controller numbering: A B X Y Back Guide Start, stick clicks,
// shoulders, d-pad up down left right.
enum { a, b, x, y, back, guide, start, leftStick, rightStick, leftShoulder, rightShoulder, up, down, left, right };

Sdl2 sdl2;
void* virtualPad;
SDL_Joystick* stick;

// What the handheld's buttons read while one controller button is held.
std::set<int> handheldWith(int button) {
    sdl2.setButton(virtualPad, button, 1);
    backendJoystickUpdate();
    std::set<int> held;
    for (int n = 0; n < padButtonCount; n++)
        if (backendJoystickButton(stick, n)) held.insert(n);
    sdl2.setButton(virtualPad, button, 0);
    backendJoystickUpdate();
    return held;
}

struct DesktopGamepad : ::testing::Test {
    static void SetUpTestSuite() {
        if (!sdl2.lib || !sdl2.attachVirtual || !sdl2.setButton) return;
        // The dummy video driver's window never has the focus, without which
        // SDL drops presses (a player's window has it).
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        sdl2.initSubSystem(sdl2Joystick | sdl2GameController);
        const int index = sdl2.attachVirtual(sdl2ControllerType, 6, 15, 0);
        if (index < 0) return;
        virtualPad = sdl2.open(index);
        unsetenv("SDL12COMPAT_USE_GAME_CONTROLLERS");  // the backend's own default
        openVideo(320, 240, 16);
        stick = backendJoystickOpen(0);
    }
    void SetUp() override {
        if (!virtualPad || !stick) GTEST_SKIP() << "this SDL 2 cannot attach a virtual game controller";
    }
};

TEST_F(DesktopGamepad, TheBackendTurnsOnSdlsControllerMode) {
    EXPECT_STREQ(std::getenv("SDL12COMPAT_USE_GAME_CONTROLLERS"), "1");
    EXPECT_TRUE(standardPad);
    EXPECT_STREQ(SDL_JoystickName(0), "Virtual Controller");
}

TEST_F(DesktopGamepad, EachControllerButtonReadsAsItsHandheldButton) {
    const struct {
        int button;
        std::set<int> handheld;
    } cases[] = {
        {a, {padB}},          {b, {padB}},         {start, {padB}},          {x, {}},
        {y, {}},              {guide, {}},         {leftStick, {}},          {rightStick, {}},
        {back, {padStart}},   {up, {padUp}},       {down, {padDown}},        {left, {padLeft}},
        {right, {padRight}},  {leftShoulder, {padVolDown}}, {rightShoulder, {padVolUp}},
    };
    for (const auto& c : cases) EXPECT_EQ(handheldWith(c.button), c.handheld) << "controller button " << c.button;
}

TEST_F(DesktopGamepad, TheLeftStickSteersPastItsDeadZone) {
    sdl2.setAxis(virtualPad, 0, -32768);
    sdl2.setAxis(virtualPad, 1, -32768);
    backendJoystickUpdate();
    EXPECT_TRUE(backendJoystickButton(stick, padUpLeft));
    EXPECT_FALSE(backendJoystickButton(stick, padLeft));
    sdl2.setAxis(virtualPad, 0, 5000);
    sdl2.setAxis(virtualPad, 1, 0);
    backendJoystickUpdate();
    for (int n = 0; n < padButtonCount; n++) EXPECT_FALSE(backendJoystickButton(stick, n)) << n;
    sdl2.setAxis(virtualPad, 0, 0);
}

// The handheld build reads the device's own button numbers.
TEST_F(DesktopGamepad, WithoutTheStandardLayoutButtonNumbersPassStraightThrough) {
    standardPad = false;
    EXPECT_EQ(handheldWith(back), std::set<int>{back});
    EXPECT_EQ(handheldWith(rightShoulder), std::set<int>{rightShoulder});
    standardPad = true;
}

}  // namespace
