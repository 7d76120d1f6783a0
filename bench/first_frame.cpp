// Preloaded into the game by snowtrek-startup: the game's second SDL_UpdateRect
// shows its first composed frame (the first shows the loading screen). At update
// number SNOWTREK_UPDATE_COUNT (2 unless set) the time since the exec, taken by the
// launcher and passed in SNOWTREK_EXEC_NS, goes to the descriptor in
// SNOWTREK_FIRST_FRAME_FD and the process ends.
#include <SDL.h>

#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern "C" void SDL_UpdateRect(SDL_Surface* surface, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    using Update = void (*)(SDL_Surface*, Sint32, Sint32, Uint32, Uint32);
    static const Update sdl = reinterpret_cast<Update>(dlsym(RTLD_NEXT, "SDL_UpdateRect"));
    static int shown = 0;
    static const int wanted = std::getenv("SNOWTREK_UPDATE_COUNT") ? std::atoi(std::getenv("SNOWTREK_UPDATE_COUNT")) : 2;
    sdl(surface, x, y, w, h);
    if (++shown < wanted) return;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long ns = now.tv_sec * 1000000000LL + now.tv_nsec;
    const char* start = std::getenv("SNOWTREK_EXEC_NS");
    const char* fd = std::getenv("SNOWTREK_FIRST_FRAME_FD");
    if (start && fd) dprintf(std::atoi(fd), "%.3f\n", (ns - std::atoll(start)) / 1e6);
    _exit(0);
}
