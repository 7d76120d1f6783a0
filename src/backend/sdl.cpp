// The desktop and the handheld: SDL 1.2 as it is.
#include "backend/backend.h"

#include "backend/desktop.h"
#include "backend/gamepad.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

constexpr int keyPairs[][2] = {
    {keyBackspace, SDLK_BACKSPACE}, {keyReturn, SDLK_RETURN}, {keyEscape, SDLK_ESCAPE}, {keySpace, SDLK_SPACE},
    {keyPlus, SDLK_PLUS},           {keyMinus, SDLK_MINUS},   {keyEquals, SDLK_EQUALS}, {keyB, SDLK_b},
    {keyP, SDLK_p},                 {keyKpMinus, SDLK_KP_MINUS}, {keyKpPlus, SDLK_KP_PLUS}, {keyUp, SDLK_UP},
    {keyDown, SDLK_DOWN},           {keyRight, SDLK_RIGHT},   {keyLeft, SDLK_LEFT},     {keyCount, SDLK_LAST},
};
constexpr bool sameKeyNumbers() {
    for (const auto& p : keyPairs)
        if (p[0] != p[1]) return false;
    return true;
}
static_assert(sameKeyNumbers(), "the game's key numbers are SDL 1.2's, passed through untranslated");

// The handheld itself: no window to leave, and its best score beside the game.
constexpr bool handheld = SNOWTREK_HANDHELD;

// SDL's own reading of a boolean hint: off for "0" and "false", on otherwise.
static bool hintOn(const char* value) {
    return value && *value && std::strcmp(value, "0") != 0 && strcasecmp(value, "false") != 0;
}

Video openVideo(uint16_t width, uint16_t height, uint16_t bitsPerPixel) {
    // A gamepad is read in its standard layout when sdl12-compat presents it
    // as a game controller, which it does unless the player said otherwise.
    if (standardPad) {
        setenv("SDL12COMPAT_USE_GAME_CONTROLLERS", "1", 0);
        standardPad = hintOn(std::getenv("SDL12COMPAT_USE_GAME_CONTROLLERS"));
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_JOYSTICK) < 0) {
        std::fprintf(stderr, "Unable to init SDL: %s\n", SDL_GetError());
        std::exit(1);
    }
    SDL_ShowCursor(SDL_DISABLE);
    std::atexit(SDL_Quit);
    SDL_WM_SetCaption("SNOWTREK", "SNOWTREK");
    SDL_Surface* surface = SDL_SetVideoMode(width, height, bitsPerPixel, 0);
    if (!surface) {
        std::fprintf(stderr, "Unable to set video: %s\n", SDL_GetError());
        std::exit(1);
    }
    // A 16-bit software surface is drawn into directly: its rows are exactly
    // the screen's width apart.
    return {surface, surface->format, static_cast<uint16_t*>(surface->pixels)};
}

void showVideo(const Video& video, int32_t width, int32_t height) {
    SDL_UpdateRect(video.surface, 0, 0, width, height);
}

uint16_t* decodePicture(const char* fileName, SDL_PixelFormat* format, uint16_t& width, uint16_t& height) {
    SDL_Surface* loaded = IMG_Load(fileName);
    if (!loaded) return nullptr;
    SDL_Surface* converted = SDL_ConvertSurface(loaded, format, 0);
    SDL_FreeSurface(loaded);
    if (!converted) return nullptr;
    width = uint16_t(converted->w);
    height = uint16_t(converted->h);
    // Row by row through the pitch: an odd-width surface has padded rows.
    uint16_t* pixels = new uint16_t[size_t(width) * height];
    const uint8_t* src = static_cast<const uint8_t*>(converted->pixels);
    for (int y = 0; y < height; y++)
        std::memcpy(pixels + size_t(y) * width, src + size_t(y) * converted->pitch, size_t(width) * 2);
    SDL_FreeSurface(converted);
    return pixels;
}

uint32_t backendTicks() { return SDL_GetTicks(); }
void backendDelay(uint32_t ms) { SDL_Delay(ms); }
void backendPumpEvents() { SDL_PumpEvents(); }

bool backendPollEvent(InputEvent* event) {
    SDL_Event e;
    if (!SDL_PollEvent(&e)) return false;
    switch (e.type) {
    case SDL_KEYDOWN: *event = {InputEvent::keyDown, uint16_t(e.key.keysym.sym)}; break;
    case SDL_KEYUP: *event = {InputEvent::keyUp, uint16_t(e.key.keysym.sym)}; break;
    case SDL_QUIT: *event = {InputEvent::quit, 0}; break;
    case SDL_ACTIVEEVENT:
        // Only a loss pauses: the keyboard gone to another window, or the window
        // minimised. The pointer leaving does not count, nor a window that never
        // had the keyboard in the first place.
        *event = {InputEvent::other, 0};
        if (!handheld && !e.active.gain && (e.active.state & (SDL_APPINPUTFOCUS | SDL_APPACTIVE)))
            *event = {InputEvent::focusLost, 0};
        break;
    default: *event = {InputEvent::other, 0}; break;
    }
    return true;
}

const uint8_t* backendKeyState() { return SDL_GetKeyState(nullptr); }

// In its game-controller mode, sdl12-compat hands SDL 2's controller buttons
// and axes straight to the 1.2 calls, numbered as SDL 2 numbers them: A 0,
// B 1, X 2, Y 3, Back 4, Guide 5, Start 6, stick clicks 7 and 8, shoulders 9
// and 10, d-pad up, down, left, right 11 to 14; axes left x 0 and left y 1.
static constexpr uint8_t controllerButton[Gamepad::buttonCount] = {
    /* south */ 0, /* east */ 1, /* west */ 2, /* north */ 3, /* back */ 4, /* guide */ 5, /* start */ 6,
    /* leftShoulder */ 9, /* rightShoulder */ 10, /* dpadUp */ 11, /* dpadDown */ 12, /* dpadLeft */ 13,
    /* dpadRight */ 14,
};
static SDL_Joystick* openPad;
static Gamepad pad;

void backendIgnoreJoystickEvents() { SDL_JoystickEventState(SDL_IGNORE); }

SDL_Joystick* backendJoystickOpen(int index) { return openPad = SDL_JoystickOpen(index); }

void backendJoystickClose(SDL_Joystick* stick) {
    SDL_JoystickClose(stick);
    if (stick == openPad) openPad = nullptr;
}

void backendJoystickUpdate() {
    SDL_JoystickUpdate();
    if (!standardPad || !openPad) return;
    for (int b = 0; b < Gamepad::buttonCount; b++) pad.held[b] = SDL_JoystickGetButton(openPad, controllerButton[b]);
    pad.stickX = SDL_JoystickGetAxis(openPad, 0);
    pad.stickY = SDL_JoystickGetAxis(openPad, 1);
}

int backendJoystickButton(SDL_Joystick* stick, int button) {
    if (standardPad && stick == openPad) return pad.handheldButton(button);
    return SDL_JoystickGetButton(stick, button);
}

void backendShowStatus(const StatusShown& status) { SDL_WM_SetCaption(windowTitle(status).c_str(), "SNOWTREK"); }

void backendShowReplay(const ReplayShown& shown) { SDL_WM_SetCaption(shown.title.c_str(), "SNOWTREK"); }

// The handheld is started from its own folder and keeps the score there.
static std::string bestFile() { return handheld ? "best-score" : desktopBestFile(); }

int32_t backendLoadBest() { return bestScoreIn(bestFile()); }

void backendSaveBest(int32_t best) {
    keepBestScoreIn(bestFile(), best, "neither XDG_DATA_HOME nor HOME is set");
}

void backendKeepRun(const char* which, const std::vector<uint8_t>& replay, int32_t) {
    keepRunBeside(bestFile(), which, replay);
}
std::string backendKeptRunFile(const char* which) { return keptRunFile(bestFile(), which); }
std::vector<uint8_t> backendKeptRun(const char* which, size_t largest) { return keptRunBeside(bestFile(), which, largest); }

void runMainLoop(void (*pass)(), bool (*finished)(), void (*atEnd)()) {
    while (!finished()) pass();
    atEnd();
}
