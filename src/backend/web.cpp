// The browser: emscripten's SDL over a canvas, Web Audio and the Gamepad API.
// Its screen is always 32-bit RGBA, so the game keeps drawing into a buffer of
// its own and each shown frame is converted; pictures are decoded by stb_image
// (src/backend/stbpicture.cpp), so they come out the same in a page and under
// node (where there is no page, hence no canvas and no SDL video at all).
#include "backend/backend.h"

#include "backend/gamepad.h"
#include "replay/file.h"
#include "replay/link.h"

#include <SDL/SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

static bool hasPage() { return EM_ASM_INT({ return typeof document !== 'undefined'; }) != 0; }

// ---- screen and pictures ----

// RGB565 to the canvas's RGBA bytes (red lowest): each channel widened by
// repeating its top bits, so white stays white. Green straddles the two bytes,
// but its widened bits from each byte do not overlap, so two 256-entry tables
// OR'ed together cover all 65536 colours.
static uint32_t rgbaFromHigh[256], rgbaFromLow[256];

static void buildRgbaTables() {
    for (int i = 0; i < 256; i++) {
        const uint32_t r = i >> 3, gHigh = i & 7, gLow = i >> 5, b = i & 31;
        rgbaFromHigh[i] = (r << 3 | r >> 2) | (gHigh << 5 | gHigh >> 1) << 8 | 0xFF000000u;
        rgbaFromLow[i] = (gLow << 2) << 8 | (b << 3 | b >> 2) << 16;
    }
}

Video openVideo(uint16_t width, uint16_t height, uint16_t bitsPerPixel) {
    buildRgbaTables();
    uint16_t* pixels = new uint16_t[size_t(width) * height]();
    if (!hasPage()) return {nullptr, nullptr, pixels};
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_JOYSTICK) < 0) {
        std::fprintf(stderr, "Unable to init SDL: %s\n", SDL_GetError());
        std::exit(1);
    }
    SDL_WM_SetCaption("SNOWTREK", "SNOWTREK");
    SDL_Surface* surface = SDL_SetVideoMode(width, height, bitsPerPixel, SDL_SWSURFACE);
    if (!surface) {
        std::fprintf(stderr, "Unable to set video: %s\n", SDL_GetError());
        std::exit(1);
    }
    return {surface, surface->format, pixels};
}

static uint32_t framesShown;

void showVideo(const Video& video, int32_t width, int32_t height) {
    framesShown++;
    if (!video.surface) return;
    SDL_LockSurface(video.surface);
    uint32_t* out = static_cast<uint32_t*>(video.surface->pixels);
    const uint16_t* in = video.pixels;
    for (int32_t n = width * height; n > 0; n--, in++) *out++ = rgbaFromHigh[*in >> 8] | rgbaFromLow[*in & 0xFF];
    SDL_UnlockSurface(video.surface);
}

// ---- keys and events ----

// emscripten's SDL numbers keys by character where there is one and by scan
// code + 1024 otherwise; Chrome sends 187 and 189 for the main row's = and -.
struct WebKey {
    int code;
    Key key;
};
static constexpr WebKey webKeys[] = {
    {8, keyBackspace},   {13, keyReturn},     {27, keyEscape}, {32, keySpace},  {43, keyPlus},
    {45, keyMinus},      {61, keyEquals},     {98, keyB},      {112, keyP},     {187, keyEquals},
    {189, keyMinus},     {1104, keyLeft},     {1103, keyRight}, {1106, keyUp},  {1105, keyDown},
    {1111, keyKpPlus},   {1110, keyKpMinus},
};

static int keyFromWeb(int code) {
    for (const WebKey& k : webKeys)
        if (k.code == code) return k.key;
    return -1;
}

// Events that come from the page rather than from SDL: the on-screen buttons'
// presses and releases, and the player leaving the page. A short ring; should
// the page outrun the game by that much, the oldest go.
static InputEvent pageEvents[16];
static uint32_t pageEventsIn, pageEventsOut;
static void pageEvent(InputEvent event) {
    pageEvents[pageEventsIn++ % 16] = event;
    if (pageEventsIn - pageEventsOut > 16) pageEventsOut = pageEventsIn - 16;
}

// The page's on-screen buttons hold keys, exactly as if they were pressed, and
// send the key's events too (the pause button is a P). A tap shorter than a
// pass still counts: each press stays visible until one pass has read the keys.
static uint8_t touchHeld[keyCount], touchPressed[keyCount];
extern "C" EMSCRIPTEN_KEEPALIVE void setTouchKey(int key, int held) {
    if (key < 0 || key >= keyCount || touchHeld[key] == (held != 0)) return;
    touchHeld[key] = held != 0;
    if (held) touchPressed[key] = 1;
    pageEvent({held ? InputEvent::keyDown : InputEvent::keyUp, uint16_t(key)});
}

// libmikmod's SDL driver mixes from the audio callback whether or not the game
// services it, so a paused game stops the output itself, as the desktop's falls
// silent. Held on every pass while paused, since the music buttons, which work
// during a pause, restart the output.
static bool gamePaused;

// The page was hidden or lost the focus. A hidden page makes no passes, and the
// pass that comes back runs its ticks before it reads the events, so the game's
// clock stands still from now until a pass has read this one, and leaves out
// that time from then on: the time away is never played, on any screen. The
// sound stops at once, since the audio callback runs on while the page is
// hidden, and comes back with the page unless the game has paused meanwhile
// (it pauses play when the player leaves; the title screens just go on).
static bool away;
static uint32_t leftAt, timeAway;
extern "C" EMSCRIPTEN_KEEPALIVE void pageLeft() {
    if (!away) leftAt = SDL_GetTicks();
    away = true;
    SDL_PauseAudio(1);
    pageEvent({InputEvent::focusLost, 0});
}

uint32_t backendTicks() { return (away ? leftAt : SDL_GetTicks()) - timeAway; }
void backendDelay(uint32_t) {}  // the browser paces the passes; a wait would block the page
// The keys as this pass sees them, the keyboard's and the on-screen buttons'
// together, gathered once when the pass pumps its events.
static uint8_t keysHeld[keyCount];

void backendPumpEvents() {
    SDL_PumpEvents();
    if (gamePaused) SDL_PauseAudio(1);
    for (int k = 0; k < keyCount; k++) {
        keysHeld[k] = touchHeld[k] | touchPressed[k];
        touchPressed[k] = 0;
    }
    const uint8_t* web = SDL_GetKeyboardState(nullptr);
    for (const WebKey& k : webKeys) keysHeld[k.key] |= web[k.code];
}

bool backendPollEvent(InputEvent* event) {
    if (pageEventsOut != pageEventsIn) {
        *event = pageEvents[pageEventsOut++ % 16];
        return true;
    }
    if (away) {  // the page's events are read, the player's leaving among them
        away = false;
        timeAway += SDL_GetTicks() - leftAt;
        SDL_PauseAudio(gamePaused);
    }
    SDL_Event e;
    if (!SDL_PollEvent(&e)) return false;
    *event = {InputEvent::other, 0};
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
        const int key = keyFromWeb(e.key.keysym.sym);
        if (key >= 0) *event = {e.type == SDL_KEYDOWN ? InputEvent::keyDown : InputEvent::keyUp, uint16_t(key)};
    } else if (e.type == SDL_QUIT) {
        *event = {InputEvent::quit, 0};
    }
    return true;
}

const uint8_t* backendKeyState() { return keysHeld; }

// What the last pass saw of one key, for the page's tests of its buttons.
extern "C" EMSCRIPTEN_KEEPALIVE int keyHeldInPass(int key) { return key >= 0 && key < keyCount && keysHeld[key]; }

// ---- pad ----

// The Gamepad API's standard mapping: A 0, B 1, X 2, Y 3, shoulders 4 and 5,
// Back 8, Start 9, d-pad up, down, left, right 12 to 15, Guide 16; axes left
// x 0 and left y 1.
static constexpr uint8_t standardButton[Gamepad::buttonCount] = {
    /* south */ 0, /* east */ 1, /* west */ 2, /* north */ 3, /* back */ 8, /* guide */ 16, /* start */ 9,
    /* leftShoulder */ 4, /* rightShoulder */ 5, /* dpadUp */ 12, /* dpadDown */ 13, /* dpadLeft */ 14,
    /* dpadRight */ 15,
};
static Gamepad pad;

// Browsers show a gamepad only once it has been touched, long after start-up,
// so the pad is always open; it reads nothing while no gamepad is there.
static SDL_Joystick* const firstGamepad = reinterpret_cast<SDL_Joystick*>(uintptr_t(1));

void backendIgnoreJoystickEvents() { SDL_JoystickEventState(SDL_IGNORE); }
SDL_Joystick* backendJoystickOpen(int index) { return index == 0 ? firstGamepad : nullptr; }
void backendJoystickClose(SDL_Joystick*) {}

// The first gamepad read in one call into the page: every navigator.getGamepads()
// builds a fresh list, too dear to do once per button in every pass. Axes are
// scaled to SDL's -32768..32767 the way emscripten's SDL does it.
EM_JS(void, readFirstGamepad, (int32_t* state), {
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    const pad = pads && pads[0];
    let held = 0, x = 0, y = 0;
    if (pad) {
        for (let i = 0; i < pad.buttons.length && i < 32; i++) {
            const b = pad.buttons[i];
            if (typeof b === "object" ? b.pressed : b === 1) held |= 1 << i;
        }
        const axis = v => Math.ceil((Math.min(1, Math.max(v || 0, -1)) + 1) * 32767.5 - 32768);
        x = axis(pad.axes[0]);
        y = axis(pad.axes[1]);
    }
    HEAP32[state >> 2] = held;
    HEAP32[(state >> 2) + 1] = x;
    HEAP32[(state >> 2) + 2] = y;
});

void backendJoystickUpdate() {
    int32_t state[3];  // buttons held (bit n for button n), stick x, stick y
    readFirstGamepad(state);
    for (int b = 0; b < Gamepad::buttonCount; b++) pad.held[b] = (state[0] >> standardButton[b]) & 1;
    pad.stickX = int16_t(state[1]);
    pad.stickY = int16_t(state[2]);
}

int backendJoystickButton(SDL_Joystick*, int button) { return pad.handheldButton(button); }

// ---- outside the picture ----

// The game tells the page how it stands through one hook, Module.onGame, with
// one object per change: {state: "playing" | "paused", score} for a game (the
// best score so far), {state: "watching" | "paused" | "ended", speed, trouble}
// for a replay, {state: "kept", run, score, bytes} for a finished run, and
// {state: "over"} once the game has ended. Where there is no page (node), nobody
// listens. The page (web/store.js) keeps the best score and the runs: the game
// asks it through Module.loadBest and Module.saveBest, and where nobody answers,
// nothing is kept.
EM_JS(void, tellPage, (const char* state, int32_t score, int32_t speed, int32_t paused, const char* trouble), {
    if (typeof Module.onGame !== "function") return;
    const event = { state: UTF8ToString(state) };
    if (event.state === "playing" || event.state === "paused") event.score = score;
    if (speed > 0) event.speed = speed, event.trouble = UTF8ToString(trouble);
    if (speed > 0 && paused && event.state !== "ended") event.state = "paused";
    Module.onGame(event);
});

// Today's run and a race add to a game's event: {daily: "2026-12-17"}, and
// {run: the player's score, ghosts: [{score, running}, ...]} in the order the
// ghosts were given.
EM_JS(void, tellPagePlay, (const char* state, int32_t best, const char* day, int32_t score, int32_t ghostCount,
                           const int32_t* ghosts), {
    if (typeof Module.onGame !== "function") return;
    const event = { state: UTF8ToString(state), score: best };
    if (HEAPU8[day]) event.daily = UTF8ToString(day);
    if (ghostCount > 0) {
        event.run = score;
        event.ghosts = [];
        for (let i = 0; i < ghostCount; i++)
            event.ghosts.push({ score: HEAP32[(ghosts >> 2) + 2 * i], running: HEAP32[(ghosts >> 2) + 2 * i + 1] !== 0 });
    }
    Module.onGame(event);
});

void backendShowStatus(const StatusShown& status) {
    gamePaused = status.paused;
    SDL_PauseAudio(status.paused);
    std::vector<int32_t> ghosts;
    for (const GhostShown& g : status.ghosts) ghosts.insert(ghosts.end(), {g.score, int32_t(g.running)});
    tellPagePlay(status.paused ? "paused" : "playing", status.best, status.day.c_str(), status.score,
                 int32_t(status.ghosts.size()), ghosts.data());
}

void backendShowReplay(const ReplayShown& shown) {
    if (hasPage()) EM_ASM({ document.title = UTF8ToString($0); }, shown.title.c_str());
    tellPage(shown.ended ? "ended" : "watching", 0, shown.speed, shown.paused, shown.trouble.c_str());
}

EM_JS(int32_t, askBest, (), {
    return typeof Module.loadBest === "function" ? Module.loadBest() : 0;
});
EM_JS(void, tellBest, (int32_t best), {
    if (typeof Module.saveBest === "function") Module.saveBest(best);
});
int32_t backendLoadBest() { return askBest(); }
void backendSaveBest(int32_t best) { tellBest(best); }

EM_JS(void, tellRunKept, (const char* which, const uint8_t* bytes, size_t size, int32_t score), {
    if (typeof Module.onGame === "function")
        Module.onGame({ state: "kept", run: UTF8ToString(which), score, bytes: HEAPU8.slice(bytes, bytes + size) });
});
void backendKeepRun(const char* which, const std::vector<uint8_t>& replay, int32_t score) {
    tellRunKept(which, replay.data(), replay.size(), score);
}

std::string backendKeptRunFile(const char*) { return ""; }

// The page's store answers Module.loadRun(which) with the bytes it keeps, or null.
EM_JS(int32_t, keptRunSize, (const char* which), {
    const bytes = typeof Module.loadRun === "function" ? Module.loadRun(UTF8ToString(which)) : null;
    Module.keptRunBytes = bytes instanceof Uint8Array ? bytes : null;
    return Module.keptRunBytes ? Module.keptRunBytes.length : 0;
});
EM_JS(void, takeKeptRun, (uint8_t* out), {
    HEAPU8.set(Module.keptRunBytes, out);
    Module.keptRunBytes = null;
});
std::vector<uint8_t> backendKeptRun(const char* which, size_t largest) {
    const size_t size = size_t(keptRunSize(which));
    std::vector<uint8_t> bytes(size <= largest ? size : 0);
    if (!bytes.empty()) takeKeptRun(bytes.data());
    return bytes;
}

// What the game's reader makes of a file the page holds (Module.runToRead),
// before the page starts over to watch it: the answer comes back as
// Module.runRead = {trouble, date, score, ticks} (trouble "" for a run this
// game can play; date in seconds since 1970, UTC). The page never reads the
// bytes itself.
EM_JS(void, takeRunToRead, (const char* path), { FS.writeFile(UTF8ToString(path), Module.runToRead); });
EM_JS(void, tellRunRead, (const char* trouble, double date, int32_t score, uint32_t ticks), {
    Module.runRead = { trouble: UTF8ToString(trouble), date, score, ticks };
});
extern "C" EMSCRIPTEN_KEEPALIVE void readRun() {
    constexpr const char* path = "/read.snowtrek-replay";
    takeRunToRead(path);
    Replay run;
    const std::string trouble = readReplayFile(path, run);
    std::remove(path);
    tellRunRead(trouble.c_str(), double(run.date), run.score, run.ticks());
}

// A run inside a link, for the page's links (src/replay/link.h): the bytes the
// page gives as Module[given] (at most a replay's size), the answer as
// Module[answer] = {trouble, bytes} (trouble "" when the bytes are good). A
// link is opened by watching its bytes: --watch reads a replay or a link.
EM_JS(uint32_t, givenSize, (const char* given), {
    const bytes = Module[UTF8ToString(given)];
    return bytes instanceof Uint8Array ? bytes.length : 0;
});
EM_JS(void, takeGiven, (const char* given, uint8_t* out), { HEAPU8.set(Module[UTF8ToString(given)], out); });
EM_JS(void, tellBytes, (const char* answer, const char* trouble, const uint8_t* bytes, size_t size), {
    Module[UTF8ToString(answer)] = { trouble: UTF8ToString(trouble), bytes: HEAPU8.slice(bytes, bytes + size) };
});
static std::vector<uint8_t> given(const char* name) {
    std::vector<uint8_t> bytes(std::min<size_t>(givenSize(name), Replay::largestFile + 1));
    if (!bytes.empty()) takeGiven(name, bytes.data());
    return bytes;
}
// Module.runToLink, a replay file: Module.runLink, what its link carries.
extern "C" EMSCRIPTEN_KEEPALIVE void linkRun() {
    const std::vector<uint8_t> file = given("runToLink");
    Replay run;
    const std::string trouble = readReplay(file.data(), file.size(), run);
    const std::vector<uint8_t> link = trouble.empty() ? linkOfReplay(run) : std::vector<uint8_t>{};
    tellBytes("runLink", trouble.c_str(), link.data(), link.size());
}

// The largest file the reader takes, for the page to refuse a larger one unread.
extern "C" EMSCRIPTEN_KEEPALIVE double largestRunBytes() { return double(Replay::largestFile); }

// ---- the main loop ----

static void (*loopPass)();
static bool (*loopFinished)();
static void (*loopEnd)();

static void browserFrame() {
    // The cost of each pass that drew a frame, the last thousand, and when the
    // first was drawn, for make bench-web to read.
    const uint32_t before = framesShown;
    const double start = emscripten_get_now();
    loopPass();
    if (framesShown != before)
        EM_ASM({
            if (!Module.firstFrameAt) Module.firstFrameAt = performance.now();
            const times = Module.passTimes || (Module.passTimes = []);
            times.push($0);
            if (times.length > 1000) times.shift();
        }, emscripten_get_now() - start);
    if (!loopFinished()) return;
    emscripten_cancel_main_loop();
    loopEnd();
    tellPage("over", 0, 0, 0, "");
}

void runMainLoop(void (*pass)(), bool (*finished)(), void (*atEnd)()) {
    loopPass = pass;
    loopFinished = finished;
    loopEnd = atEnd;
    // The page resumes sound on the player's first key or touch.
    EM_ASM({ if (typeof SDL !== 'undefined') Module.audioContext = SDL.audioContext; });
    // One pass per browser frame: each pass runs every tick that has fallen
    // due, so the game keeps its 50 ms step at any frame rate.
    emscripten_set_main_loop(browserFrame, 0, 1);
}
