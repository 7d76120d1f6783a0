// A standard gamepad as the game sees it: every button and stick position of
// the standard layout, read through the pad's seam by the game's own controls.
#include "backend/gamepad.h"
#include "fake_platform.h"
#include "game/controls.h"
#include "game/loop.h"
#include "game/session.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>

namespace {

// Each case below holds its buttons and stick on one global pad, and the platform's button query
// is routed to that pad's handheld mapping. The first test reads every handheld button through
// padHeld, so a missing or extra button fails. The second runs readControls and applyAsked once,
// then checks the quit request, steering, the advance flag and music stops against the same
// expected buttons. SetUp must build the pad before either test reads it.
Gamepad pad;

struct Case {
    const char* what;
    std::initializer_list<Gamepad::Button> held;
    int16_t stickX, stickY;
    std::set<int> handheld;  // the handheld's buttons the game sees held
};

// By this table, the dead zone is exclusive: deadZone itself reads nothing and deadZone + 1 reads
// right. A d-pad direction overrides the stick on its own axis and combines with it on the other.
// Left and right pressed together cancel to nothing.
const Case cases[] = {
    {"nothing", {}, 0, 0, {}},
    {"south (A)", {Gamepad::south}, 0, 0, {padB}},
    {"east (B)", {Gamepad::east}, 0, 0, {padB}},
    {"Start", {Gamepad::start}, 0, 0, {padB}},
    {"west (X)", {Gamepad::west}, 0, 0, {}},
    {"north (Y)", {Gamepad::north}, 0, 0, {}},
    {"Guide", {Gamepad::guide}, 0, 0, {}},
    {"Back", {Gamepad::back}, 0, 0, {padStart}},
    {"right shoulder", {Gamepad::rightShoulder}, 0, 0, {padVolUp}},
    {"left shoulder", {Gamepad::leftShoulder}, 0, 0, {padVolDown}},
    {"d-pad up", {Gamepad::dpadUp}, 0, 0, {padUp}},
    {"d-pad down", {Gamepad::dpadDown}, 0, 0, {padDown}},
    {"d-pad left", {Gamepad::dpadLeft}, 0, 0, {padLeft}},
    {"d-pad right", {Gamepad::dpadRight}, 0, 0, {padRight}},
    {"d-pad up and left", {Gamepad::dpadUp, Gamepad::dpadLeft}, 0, 0, {padUpLeft}},
    {"d-pad up and right", {Gamepad::dpadUp, Gamepad::dpadRight}, 0, 0, {padUpRight}},
    {"d-pad down and left", {Gamepad::dpadDown, Gamepad::dpadLeft}, 0, 0, {padDownLeft}},
    {"d-pad down and right", {Gamepad::dpadDown, Gamepad::dpadRight}, 0, 0, {padDownRight}},
    {"d-pad left and right at once", {Gamepad::dpadLeft, Gamepad::dpadRight}, 0, 0, {}},
    {"stick up", {}, 0, -32768, {padUp}},
    {"stick down", {}, 0, 32767, {padDown}},
    {"stick left", {}, -32768, 0, {padLeft}},
    {"stick right", {}, 32767, 0, {padRight}},
    {"stick up-left", {}, -32768, -32768, {padUpLeft}},
    {"stick up-right", {}, 32767, -32768, {padUpRight}},
    {"stick down-left", {}, -32768, 32767, {padDownLeft}},
    {"stick down-right", {}, 24000, 24000, {padDownRight}},
    {"stick right at the dead zone", {}, Gamepad::deadZone, 0, {}},
    {"stick right past the dead zone", {}, Gamepad::deadZone + 1, 0, {padRight}},
    {"stick left at the dead zone", {}, -Gamepad::deadZone, 0, {}},
    {"stick left past the dead zone", {}, -Gamepad::deadZone - 1, 0, {padLeft}},
    {"stick resting off centre", {}, 3000, -3000, {}},
    {"stick right, d-pad down", {Gamepad::dpadDown}, 32767, 0, {padDownRight}},
    {"d-pad left wins over the stick's right", {Gamepad::dpadLeft}, 32767, 0, {padLeft}},
    {"A and the right shoulder", {Gamepad::south, Gamepad::rightShoulder}, 0, 0, {padB, padVolUp}},
};

struct GamepadSeam : ::testing::TestWithParam<Case> {
    Session g;

    void SetUp() override {
        FakePlatform::install();
        // A captureless lambda is needed for the platform's function slot, which is why pad is
        // global rather than a fixture member.
        platform.joystickButton = [](SDL_Joystick*, int button) { return pad.handheldButton(button) ? 1 : 0; };
        joystick = fakeJoystick();
        // With desktop keys off, keyboard state cannot add held buttons to what the pad reports.
        desktopKeys = false;  // the pad alone
        g = Session();
        // The pad is reset because it outlives each case; otherwise the previous case's buttons
        // and stick would leak in.
        pad = Gamepad();
        const Case& c = GetParam();
        for (Gamepad::Button b : c.held) pad.held[b] = true;
        pad.stickX = c.stickX;
        pad.stickY = c.stickY;
    }
    void TearDown() override {
        joystick = nullptr;
        // This restores the build's own default for the tests that follow.
        desktopKeys = SNOWTREK_DESKTOP_KEYS;
        FakePlatform::uninstall();
    }
};

// This makes gtest print a failing case by its description instead of dumping the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

TEST_P(GamepadSeam, TheGameSeesTheHandheldButtonsOfTheTable) {
    const Case& c = GetParam();
    for (int b = 0; b < padButtonCount; b++)
        EXPECT_EQ(padHeld(FakePlatform::keys, heldPadButtons(), b), c.handheld.count(b) == 1) << c.what << ": handheld button " << b;
}

// The game's own pad step on that pad: only Back quits, and the steering and
// the music follow the buttons of the table.
TEST_P(GamepadSeam, OnlyBackQuitsAndTheRestPlays) {
    const Case& c = GetParam();
    g.buttonDelay = 0;
    applyAsked(g, readControls());
    EXPECT_EQ(g.quitRequested, c.handheld.count(padStart) == 1) << c.what;
    // Right is checked after left, so right would win if both were expected. No case in the table
    // expects both.
    int16_t expectedSteer = 0;
    for (int b : {padUpLeft, padLeft, padDownLeft})
        if (c.handheld.count(b)) expectedSteer = -1;
    for (int b : {padUpRight, padRight, padDownRight})
        if (c.handheld.count(b)) expectedSteer = 1;
    EXPECT_EQ(g.steer, expectedSteer) << c.what;
    EXPECT_EQ(g.advanceArmed, c.handheld.count(padB) == 1) << c.what;
    // Exactly one music stop is expected when volume-down is held, and none otherwise.
    EXPECT_EQ(FakePlatform::musicStops, int(c.handheld.count(padVolDown))) << c.what;
}

// Test names keep only the alphanumerics of the description, so "d-pad up and left" becomes
// "dpadupandleft". gtest rejects other characters, and every description here still gives a
// distinct name.
INSTANTIATE_TEST_SUITE_P(EveryStandardControl, GamepadSeam, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; p++)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

}  // namespace
