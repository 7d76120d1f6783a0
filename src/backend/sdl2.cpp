// SDL 2: Windows, Linux on ARM (handhelds, the Raspberry Pi) and, built with
// -DSNOWTREK_BACKEND=sdl2, the Linux desktop. The game draws into a buffer of
// its own, uploaded once a frame into one streaming texture that is drawn at
// the largest whole multiple that fits, centred on black (src/backend/fit.h).
// A window opens at 3x where the screen has room for one; elsewhere, and where
// there is no window system at all (KMS/DRM), the game fills the screen.
// Alt+Enter or F11 switch. Keys are translated to the game's numbers, pads go
// through SDL_GameController into the shared standard-layout table, and
// pictures are decoded by stb_image as in the browser (src/backend/stbpicture.cpp).
// What is one platform's own (where Windows keeps the best score, its DPI
// setting) is said by that platform's start before the game's main.
#include "backend/backend.h"

#include "backend/desktop.h"
#include "backend/fit.h"
#include "backend/gamepad.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

constexpr int startScale = 3;

static SDL_Window* window;
static SDL_Renderer* renderer;
static SDL_Texture* texture;
static int pictureWidth, pictureHeight;

// ---- screen ----

// The window's client area snapped to the nearest whole multiple of the
// picture, at least one; the picture itself always lands on whole multiples.
static void snapWindow() {
    if (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED)) return;
    int w, h;
    SDL_GetWindowSize(window, &w, &h);
    const int pw = pictureWidth, ph = pictureHeight;
    // The nearer whole multiple of the tighter side.
    const int scale = std::max(1, (std::min(w * ph, h * pw) + pw * ph / 2) / (pw * ph));
    if (w != scale * pw || h != scale * ph) SDL_SetWindowSize(window, scale * pw, scale * ph);
}

static void toggleFullscreen() {
    const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// A window where the screen has room for one at startScale; otherwise (a
// handheld's 640 x 480 to 1280 x 720) and without a window system, the whole
// screen, as SDL's KMS/DRM driver gives it anyway.
static bool startFullscreen(int width, int height) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "KMSDRM") == 0) return true;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) < 0) return false;
    return usable.w < width * startScale || usable.h < height * startScale;
}

Video openVideo(uint16_t width, uint16_t height, uint16_t bitsPerPixel) {
    SDL_SetMainReady();  // main is the game's own, not SDL's
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) < 0) {
        std::fprintf(stderr, "Unable to init SDL: %s\n", SDL_GetError());
        std::exit(1);
    }
    std::atexit(SDL_Quit);
    pictureWidth = width;
    pictureHeight = height;
    const Uint32 flags = startFullscreen(width, height) ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_RESIZABLE;
    window = SDL_CreateWindow("SNOWTREK", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * startScale,
                              height * startScale, flags);
    if (window) renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer) texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (bitsPerPixel != 16) SDL_SetError("the game draws in 16 bits per pixel, not %d", int(bitsPerPixel));
    if (bitsPerPixel != 16 || !texture) {
        std::fprintf(stderr, "Unable to set video: %s\n", SDL_GetError());
        std::exit(1);
    }
    SDL_ShowCursor(SDL_DISABLE);
    // The game draws into a surface of its own, rows exactly its width apart,
    // uploaded to the texture once a frame.
    uint16_t* pixels = new uint16_t[size_t(width) * height]();
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 16, width * 2, SDL_PIXELFORMAT_RGB565);
    if (!surface) {
        std::fprintf(stderr, "Unable to set video: %s\n", SDL_GetError());
        std::exit(1);
    }
    return {surface, surface->format, pixels};
}

// SDL's software renderer (a device without a GPU driver) stretches by
// fixed-point steps, which before SDL 2.0.16 miss whole blocks at odd
// multiples: one game pixel 2 screen pixels wide, its neighbour 4. There the
// frame is widened here into a texture of the picture's full size, drawn one
// to one. GPU renderers sample the nearest pixel exactly; they get nullptr.
static SDL_Texture* widenedFrame(const uint16_t* pixels, int width, int height, int scale) {
    static SDL_Texture* widened;
    static int widenedScale;
    SDL_RendererInfo info;
    if (scale == 1 || SDL_GetRendererInfo(renderer, &info) < 0 || !(info.flags & SDL_RENDERER_SOFTWARE))
        return nullptr;
    if (widenedScale != scale) {
        if (widened) SDL_DestroyTexture(widened);
        widened = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, width * scale,
                                    height * scale);
        widenedScale = widened ? scale : 0;
    }
    void* out;
    int pitch;
    if (!widened || SDL_LockTexture(widened, nullptr, &out, &pitch) < 0) return nullptr;
    for (int y = 0; y < height; y++) {
        uint16_t* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(out) + size_t(y) * scale * pitch);
        for (int x = 0; x < width; x++)
            for (int k = 0; k < scale; k++) row[x * scale + k] = pixels[y * width + x];
        for (int k = 1; k < scale; k++)
            std::memcpy(reinterpret_cast<uint8_t*>(row) + size_t(k) * pitch, row, size_t(width) * scale * 2);
    }
    SDL_UnlockTexture(widened);
    return widened;
}

// The fit is taken from the renderer's size in pixels every frame, so a
// resized window, the whole screen and a screen with scaling above 100 % all
// get whole multiples.
void showVideo(const Video& video, int32_t width, int32_t height) {
    int w = width, h = height;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    const Fit fit = Fit::of(w, h, width, height);
    const SDL_Rect place = {fit.x, fit.y, width * fit.scale, height * fit.scale};
    SDL_Texture* shown = widenedFrame(video.pixels, width, height, fit.scale);
    if (!shown) {
        SDL_UpdateTexture(texture, nullptr, video.pixels, width * 2);
        shown = texture;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, shown, nullptr, &place);
    SDL_RenderPresent(renderer);
}

// ---- keys and events ----

struct KeyPair {
    Key key;
    SDL_Keycode sdl;
};
static constexpr KeyPair keyPairs[] = {
    {keyBackspace, SDLK_BACKSPACE}, {keyReturn, SDLK_RETURN}, {keyEscape, SDLK_ESCAPE}, {keySpace, SDLK_SPACE},
    {keyPlus, SDLK_PLUS},           {keyMinus, SDLK_MINUS},   {keyEquals, SDLK_EQUALS}, {keyB, SDLK_b},
    {keyP, SDLK_p},                 {keyKpMinus, SDLK_KP_MINUS}, {keyKpPlus, SDLK_KP_PLUS}, {keyUp, SDLK_UP},
    {keyDown, SDLK_DOWN},           {keyRight, SDLK_RIGHT},   {keyLeft, SDLK_LEFT},
};

static int keyFromSdl(SDL_Keycode sdl) {
    for (const KeyPair& k : keyPairs)
        if (k.sdl == sdl) return k.key;
    return -1;
}

// Alt+Enter is the fullscreen switch, never the game's Return.
static bool altHeld() { return SDL_GetModState() & KMOD_ALT; }

static uint8_t keysHeld[keyCount];

uint32_t backendTicks() { return SDL_GetTicks(); }
void backendDelay(uint32_t ms) { SDL_Delay(ms); }

// The keys as this pass sees them, by the keyboard layout's keys.
void backendPumpEvents() {
    SDL_PumpEvents();
    const uint8_t* state = SDL_GetKeyboardState(nullptr);
    for (const KeyPair& k : keyPairs) {
        const SDL_Scancode code = SDL_GetScancodeFromKey(k.sdl);
        keysHeld[k.key] = code != SDL_SCANCODE_UNKNOWN && state[code];
    }
    if (altHeld()) keysHeld[keyReturn] = 0;
}

static bool pausePressed;  // the pad's pause button went down since the last pass
static bool hadFocus;      // the window has had the keyboard

bool backendPollEvent(InputEvent* event) {
    // The pad's pause button is the keyboard's P.
    if (pausePressed) {
        pausePressed = false;
        *event = {InputEvent::keyDown, keyP};
        return true;
    }
    SDL_Event e;
    if (!SDL_PollEvent(&e)) return false;
    *event = {InputEvent::other, 0};
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_Keycode sym = e.key.keysym.sym;
        if (sym == SDLK_F11 || (sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))) {
            if (e.type == SDL_KEYDOWN && !e.key.repeat) toggleFullscreen();
            break;
        }
        const int key = keyFromSdl(sym);
        if (key >= 0) *event = {e.type == SDL_KEYDOWN ? InputEvent::keyDown : InputEvent::keyUp, uint16_t(key)};
        break;
    }
    case SDL_QUIT: *event = {InputEvent::quit, 0}; break;
    case SDL_WINDOWEVENT:
        // Only a loss pauses: the keyboard gone to another window, or the window
        // minimised; not a window that never had the keyboard.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) hadFocus = true;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && hadFocus &&
            !(SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS))
            *event = {InputEvent::focusLost, 0};
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) *event = {InputEvent::focusLost, 0};
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) snapWindow();
        break;
    default: break;
    }
    return true;
}

const uint8_t* backendKeyState() { return keysHeld; }

// ---- pad ----

// The controller's own names for the standard layout.
static constexpr SDL_GameControllerButton controllerButton[Gamepad::buttonCount] = {
    SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_GUIDE, SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
};
static SDL_GameController* controller;
static Gamepad pad;

// The game asks for its pad once, at start-up; a pad plugged in later is taken
// when the game next looks, so the handle stands for "the first pad" and never
// goes stale.
static SDL_Joystick* const firstPad = reinterpret_cast<SDL_Joystick*>(uintptr_t(1));

void backendIgnoreJoystickEvents() {}
SDL_Joystick* backendJoystickOpen(int index) { return index == 0 ? firstPad : nullptr; }

void backendJoystickClose(SDL_Joystick*) {
    if (controller) SDL_GameControllerClose(controller);
    controller = nullptr;
}

void backendJoystickUpdate() {
    SDL_GameControllerUpdate();
    if (controller && !SDL_GameControllerGetAttached(controller)) backendJoystickClose(firstPad);
    for (int i = 0; !controller && i < SDL_NumJoysticks(); i++)
        if (SDL_IsGameController(i)) controller = SDL_GameControllerOpen(i);
    const Gamepad before = pad;
    pad = Gamepad{};
    if (!controller) return;
    for (int b = 0; b < Gamepad::buttonCount; b++) pad.held[b] = SDL_GameControllerGetButton(controller, controllerButton[b]);
    pad.stickX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    pad.stickY = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY);
    if (pad.pauseHeld() && !before.pauseHeld()) pausePressed = true;
}

int backendJoystickButton(SDL_Joystick*, int button) { return pad.handheldButton(button); }

// ---- outside the picture ----

void backendShowStatus(const StatusShown& status) { SDL_SetWindowTitle(window, windowTitle(status).c_str()); }

void backendShowReplay(const ReplayShown& shown) { SDL_SetWindowTitle(window, shown.title.c_str()); }

// The desktop's place unless the platform's start has named its own.
static struct {
    bool chosen = false;
    std::string file;
    const char* noPlace = "neither XDG_DATA_HOME nor HOME is set";
} bestPlace;

void keepBestScoreAt(const std::string& file, const char* noPlace) { bestPlace = {true, file, noPlace}; }

static const std::string& bestFile() {
    if (!bestPlace.chosen) bestPlace = {true, desktopBestFile(), bestPlace.noPlace};
    return bestPlace.file;
}

int32_t backendLoadBest() { return bestScoreIn(bestFile()); }
void backendSaveBest(int32_t best) { keepBestScoreIn(bestFile(), best, bestPlace.noPlace); }
void backendKeepRun(const char* which, const std::vector<uint8_t>& replay, int32_t) {
    keepRunBeside(bestFile(), which, replay);
}
std::string backendKeptRunFile(const char* which) { return keptRunFile(bestFile(), which); }
std::vector<uint8_t> backendKeptRun(const char* which, size_t largest) { return keptRunBeside(bestFile(), which, largest); }

// ---- the main loop ----

void runMainLoop(void (*pass)(), bool (*finished)(), void (*atEnd)()) {
    while (!finished()) pass();
    atEnd();
}
