#include "game/controls.h"

#include "game/loop.h"
#include "game/music.h"
#include "game/platform.h"
#include "game/recorder.h"
#include "game/state.h"

bool desktopKeys = SNOWTREK_DESKTOP_KEYS;
bool advanceArmed = false;

struct KeyBinding {
    int key;
    int button;
};
static constexpr KeyBinding desktopBindings[] = {
    {keyLeft, padLeft},     {keyRight, padRight},   {keyUp, padUp},
    {keyDown, padDown},     {keySpace, padB},       {keyB, padB},
    {keyEscape, padStart},  {keyPlus, padVolUp},    {keyEquals, padVolUp},
    {keyKpPlus, padVolUp},  {keyMinus, padVolDown}, {keyKpMinus, padVolDown},
};

bool padOpen() { return joystick != nullptr || desktopKeys; }

bool padHeld(int button) {
    if (joystick && platform.joystickButton(joystick, button)) return true;
    if (!desktopKeys) return false;
    const uint8_t* keys = platform.keyState();
    for (const KeyBinding& b : desktopBindings)
        if (b.button == button && keys[b.key]) return true;
    return false;
}

void newGameValues() {
    catchCredit = 1000;
    gameOver = false;
    score = 0;
    misses = 0;
    spawnInterval = 100;
    spawnCountdown = 10;
}

// B seen held by one source (the keyboard's Return or the pad's B).
static void bHeld() {
    if (gameOver) {
        newGameValues();
        recorder.start();
    }
    if (screenState != 0 && buttonDelay == 0) {
        advanceArmed = true;
        buttonDelay = 10;
    }
}

// The screen steps only once the delay has run out and Return is up.
static void bReleased() {
    if (screenState != 0 && advanceArmed && buttonDelay == 0) {
        screenState--;
        advanceArmed = false;
        if (screenState == 0) {
            musicJumpToPlay();
            recorder.start();
        }
    }
}

void keyboardStep() {
    const uint8_t* keys = platform.keyState();
    steer = 0;
    // Entries 2 and 6 are the pad's LEFT and RIGHT numbers; no key produces them.
    if (keys[2]) steer = -1;
    if (keys[6]) steer = 1;
    if (keys[keyReturn])
        bHeld();
    else
        bReleased();
}

void padStep() {
    if (!padOpen()) return;
    if (joystick) platform.joystickUpdate();
    // Later buttons override earlier ones.
    static constexpr struct { int button; int16_t direction; } steering[] = {
        {padLeft, -1}, {padRight, 1}, {padUpLeft, -1}, {padUpRight, 1}, {padDownLeft, -1}, {padDownRight, 1},
    };
    for (const auto& s : steering)
        if (padHeld(s.button)) steer = s.direction;
    if (padHeld(padB)) bHeld();
    if (padHeld(padStart)) quitRequested = true;
    if (padHeld(padVolUp)) musicStartAction();
    if (padHeld(padVolDown)) musicStopAction();
}
