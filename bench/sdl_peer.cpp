// The least a program can be that opens the game's window: SDL with the same
// subsystems, caption, cursor and 320 x 240 x 16 software mode, showing the whole
// surface every 50 ms and waiting 1 ms per pass in between, as the game's loop
// does. bench/process.sh measures it beside the game. Quits on SIGINT or SIGTERM.
#include <SDL.h>

#include <cstdio>

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_JOYSTICK) < 0) {
        std::fprintf(stderr, "Unable to init SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_ShowCursor(SDL_DISABLE);
    SDL_WM_SetCaption("SNOWTREK", "SNOWTREK");
    SDL_Surface* surface = SDL_SetVideoMode(320, 240, 16, 0);
    if (!surface) {
        std::fprintf(stderr, "Unable to set video: %s\n", SDL_GetError());
        return 1;
    }
    Uint32 next = 0;
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) {
                SDL_Quit();
                return 0;
            }
        const Uint32 now = SDL_GetTicks();
        if (now <= next) {
            SDL_Delay(1);
            continue;
        }
        next += 50;
        SDL_UpdateRect(surface, 0, 0, 320, 240);
    }
}
