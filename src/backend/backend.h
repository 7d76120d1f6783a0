// What differs between the machines the game runs on: opening and showing the
// screen, decoding pictures, the keys and the pad, the clock and who drives the
// main loop. src/backend/sdl.cpp serves the desktop and the handheld (SDL 1.2
// itself), src/backend/sdl2.cpp Windows, Linux on ARM and the desktop on request
// (SDL 2), src/backend/web.cpp the browser (emscripten's SDL); CMake compiles
// exactly one of them. Nothing above this layer includes SDL's headers: the
// drawing, the mesh and the rules only pass these pointers along.
#pragma once
#include "backend/keys.h"

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Surface;
struct SDL_PixelFormat;
struct _SDL_Joystick;
typedef struct _SDL_Joystick SDL_Joystick;

// ---- screen and pictures ----

struct Video {
    SDL_Surface* surface;
    SDL_PixelFormat* format;
    uint16_t* pixels;  // packed RGB565 rows of exactly the screen's width
};

// Initialises SDL (video, audio, joystick; SDL_Quit runs at exit) and opens the
// video mode. Ends the process with status 1 and one line on stderr on failure.
Video openVideo(uint16_t width, uint16_t height, uint16_t bitsPerPixel);
// Puts the whole frame on the display.
void showVideo(const Video& video, int32_t width, int32_t height);

// Decodes a picture file into a new[]-allocated packed RGB565 buffer in the
// screen's format; nullptr when it cannot be read.
uint16_t* decodePicture(const char* fileName, SDL_PixelFormat* format, uint16_t& width, uint16_t& height);

// ---- keys, events, pad, clock ----

struct InputEvent {
    // focusLost: the player went elsewhere (the window lost the keyboard or was
    // minimised, the page was hidden); the game pauses. Machines without windows
    // never send it.
    enum Type : uint8_t { other, keyDown, keyUp, quit, focusLost } type;
    uint16_t key;  // for keyDown and keyUp
};

uint32_t backendTicks();  // milliseconds since SDL started
void backendDelay(uint32_t ms);
void backendPumpEvents();
bool backendPollEvent(InputEvent* event);
const uint8_t* backendKeyState();  // keyCount entries, non-zero while held

// The pad, in the handheld's own numbering (button n is bit n of the GP2X's
// button word), whatever the device at hand numbers its buttons: a gamepad on
// a desktop or in a browser is read in its standard layout (src/backend/gamepad.h).
enum PadButton {
    padUp = 0, padUpLeft = 1, padLeft = 2, padDownLeft = 3, padDown = 4,
    padDownRight = 5, padRight = 6, padUpRight = 7, padStart = 8, padB = 13,
    padVolUp = 16, padVolDown = 17,
};
constexpr int padButtonCount = 19;

void backendIgnoreJoystickEvents();
SDL_Joystick* backendJoystickOpen(int index);
void backendJoystickClose(SDL_Joystick* stick);
void backendJoystickUpdate();
int backendJoystickButton(SDL_Joystick* stick, int button);

// ---- outside the picture ----

// What the player sees beside the 320 x 240 picture, called whenever it changes:
// the desktop shows it in the window's title, the browser in the page's lines.
// best is 0 until a game has scored. The browser also holds its sound output
// while paused: its mixer runs on its own there, not from the game's ticks.
struct GhostShown {
    std::string name;
    int32_t score = 0;
    bool running = false;  // false once its run has ended

    bool operator==(const GhostShown&) const = default;
};
struct StatusShown {
    bool paused = false;
    int32_t best = 0;
    std::string day;     // today's run: its date, "2026-12-17"; else empty
    int32_t score = 0;   // the player's, shown beside the ghosts' in a race
    std::vector<GhostShown> ghosts;

    bool operator==(const StatusShown&) const = default;
};
void backendShowStatus(const StatusShown& status);

// A replay being watched, whenever how it stands changes: its title, for the
// window where there is one, and its parts, which the page reads as they are.
// `trouble` is the reader's or the player's reason when the run is refused or
// goes astray, else empty.
struct ReplayShown {
    std::string title;  // "SNOWTREK replay, 2x"
    int speed = 1;      // 1, 2 or 4 ticks a step
    bool paused = false, ended = false;
    std::string trouble;
};
void backendShowReplay(const ReplayShown& shown);

// The best score kept between runs, and keeping a new one. Reading gives 0 when
// nothing is kept yet or what is kept cannot be used; trouble either way is one
// line on stderr and the game plays on.
int32_t backendLoadBest();
void backendSaveBest(int32_t best);

// Keeps a finished run's replay file as `which` ("last" or "best") beside the
// best score, replacing the one kept before; trouble is one line on stderr.
// The browser keeps its score beside it, for the page to name a download by.
void backendKeepRun(const char* which, const std::vector<uint8_t>& replay, int32_t score);
// Where the run `which` is kept as a file; empty where runs are not files.
std::string backendKeptRunFile(const char* which);
// The bytes of the run kept as `which`; empty when there is none or it is
// larger than `largest`.
std::vector<uint8_t> backendKeptRun(const char* which, size_t largest);

// ---- the main loop ----

// Calls pass until finished() says so, then atEnd once. The desktop loops here
// and returns; the browser schedules the passes on its own frames and returns
// at once, so main must not clean up after this call.
void runMainLoop(void (*pass)(), bool (*finished)(), void (*atEnd)());
