/*
 * Turns what the keyboard and the GP2X pad hold into an Asked value, then applies it and the
 * queued events to a session. readControls samples the platform's key state and the opened pad's
 * buttons as a bit mask, and askedBy maps both through padHeld into steering, B, quit and music
 * flags. applyAsked drives the title screens through bHeld and bReleased, which share advanceArmed
 * and buttonDelay on the session. applyEvent handles the discrete events: the pause toggle,
 * quitting and focus loss.
 */
#include "game/controls.h"

#include "game/music.h"
#include "game/platform.h"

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

// Desktop keys count as an open pad even with no joystick, so steering and B then come from the
// keys alone.
bool padOpen() { return joystick != nullptr || desktopKeys; }

bool padHeld(const uint8_t* keys, uint32_t padButtons, int button) {
    // Shift binds tighter than &, so for button 3 a mask of 0b1000 gives 1.
    if (padButtons >> button & 1) return true;
    if (!desktopKeys) return false;
    for (const KeyBinding& b : desktopBindings)
        if (b.button == button && keys[b.key]) return true;
    return false;
}

Asked askedBy(const uint8_t* keys, uint32_t padButtons) {
    Asked asked;
    asked.returnHeld = keys[keyReturn] != 0;
    // Return is read even with no pad; otherwise every other field keeps its default.
    if (!padOpen()) return asked;
    // Later buttons override earlier ones.
    static constexpr struct { int button; int16_t direction; } steering[] = {
        {padLeft, -1}, {padRight, 1}, {padUpLeft, -1}, {padUpRight, 1}, {padDownLeft, -1}, {padDownRight, 1},
    };
    // Holding padRight and padUpLeft together gives -1, because padUpLeft comes later in the list.
    for (const auto& s : steering)
        if (padHeld(keys, padButtons, s.button)) asked.steer = s.direction;
    asked.padB = padHeld(keys, padButtons, padB);
    asked.quit = padHeld(keys, padButtons, padStart);
    asked.musicOn = padHeld(keys, padButtons, padVolUp);
    asked.musicOff = padHeld(keys, padButtons, padVolDown);
    return asked;
}

uint32_t heldPadButtons() {
    uint32_t held = 0;
    if (!joystick) return held;
    platform.joystickUpdate();
    for (int button = 0; button < padButtonCount; button++)
        if (platform.joystickButton(joystick, button)) held |= uint32_t(1) << button;
    return held;
}

Asked readControls() { return askedBy(platform.keyState(), heldPadButtons()); }

// B seen held by one source (the keyboard's Return or the pad's B).
static void bHeld(Session& s) {
    if (s.gameOver) s.startNewGame();
    if (s.screenState != play && s.buttonDelay == 0) {
        // Arming restarts buttonDelay, and while it is nonzero no new arm starts and bReleased
        // will not step.
        s.advanceArmed = true;
        s.buttonDelay = advanceDelay;
    }
}

// The screen steps only once the delay has run out and Return is up.
static void bReleased(Session& s) {
    if (s.screenState != play && s.advanceArmed && s.buttonDelay == 0) {
        // The screen counts down story (2), credits (1), play (0), so two steps reach play.
        s.screenState--;
        s.advanceArmed = false;
        if (s.screenState == play) {
            musicJumpToPlay();
            s.startRun();
        }
    }
}

void applyAsked(Session& s, const Asked& asked) {
    s.steer = asked.steer;
    // Every pass with Return up runs bReleased, so an arm made by the pad's B steps the screen in
    // the first such pass where buttonDelay reads 0.
    if (asked.returnHeld)
        bHeld(s);
    else
        bReleased(s);
    if (asked.padB) bHeld(s);
    if (asked.quit) s.quitRequested = true;
    if (asked.musicOn) musicStartAction();
    if (asked.musicOff) musicStopAction();
}

void applyEvent(Session& s, const InputEvent& event) {
    switch (event.type) {
    case InputEvent::keyUp:
        // Backspace quits on its release, not its press.
        if (event.key == keyBackspace) s.quitRequested = true;
        break;
    case InputEvent::quit:
        s.quitRequested = true;
        break;
    case InputEvent::keyDown:
        if (event.key == keyP) {
            s.paused = !s.paused;
            s.recording.event(RunEvent::pauseKey);
        }
        break;
    case InputEvent::focusLost:
        // The player went elsewhere: play waits for them, and they resume it.
        // The story and the credits lose nothing by going on.
        if (s.screenState == play) {
            s.paused = true;
            s.recording.event(RunEvent::focusLost);
        }
        break;
    default:
        break;
    }
}
