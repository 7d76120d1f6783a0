#include "game/controls.h"

#include "game/loop.h"
#include "game/music.h"
#include "game/platform.h"
#include "game/recorder.h"

bool desktopKeys = SNOWTREK_DESKTOP_KEYS;
SDL_Joystick* joystick = nullptr;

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

// B seen held by one source (the keyboard's Return or the pad's B).
static void bHeld(Game& game) {
    if (game.gameOver) {
        game.startNewGame();
        recorder.start(game);
    }
    if (game.screenState != play && game.buttonDelay == 0) {
        game.advanceArmed = true;
        game.buttonDelay = 10;
    }
}

// The screen steps only once the delay has run out and Return is up.
static void bReleased(Game& game) {
    if (game.screenState != play && game.advanceArmed && game.buttonDelay == 0) {
        game.screenState--;
        game.advanceArmed = false;
        if (game.screenState == play) {
            musicJumpToPlay();
            recorder.start(game);
        }
    }
}

void keyboardStep(Game& game) {
    game.steer = 0;
    if (platform.keyState()[keyReturn])
        bHeld(game);
    else
        bReleased(game);
}

void padStep(Game& game) {
    if (!padOpen()) return;
    if (joystick) platform.joystickUpdate();
    // Later buttons override earlier ones.
    static constexpr struct { int button; int16_t direction; } steering[] = {
        {padLeft, -1}, {padRight, 1}, {padUpLeft, -1}, {padUpRight, 1}, {padDownLeft, -1}, {padDownRight, 1},
    };
    for (const auto& s : steering)
        if (padHeld(s.button)) game.steer = s.direction;
    if (padHeld(padB)) bHeld(game);
    if (padHeld(padStart)) game.quitRequested = true;
    if (padHeld(padVolUp)) musicStartAction();
    if (padHeld(padVolDown)) musicStopAction();
}
