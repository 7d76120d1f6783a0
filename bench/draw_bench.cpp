// The drawing routines one by one, each beside what SDL itself offers for the
// same pixels: colour-keyed surface blits for the background, a per-pixel alpha
// blit for a sprite.
#include "world.h"

#include "game/frame.h"
#include "game/loop.h"
#include "game/objects.h"

#include <SDL.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr uint16_t layerKey = 0xF81F;

// Scrolls that make every layer wrap, so both sides pay for the seam.
Session& setScene() {
    Session& g = benchGame();
    g.horizonScroll1 = 300;
    g.horizonScroll2 = 400;
    g.horizonScroll3 = 500;
    g.parallaxY = 160;
    return g;
}

SDL_Surface* wrapRGB565(uint16_t* pixels, int w, int h, bool keyed) {
    SDL_Surface* s = SDL_CreateRGBSurfaceFrom(pixels, w, h, 16, w * 2, 0xF800, 0x07E0, 0x001F, 0);
    if (keyed) SDL_SetColorKey(s, SDL_SRCCOLORKEY, layerKey);
    return s;
}

// A 512-wide layer shown from column `scroll` takes two blits where it wraps.
void blitWrapped(SDL_Surface* layer, uint16_t scroll, int top) {
    const int from = scroll & 511, first = std::min(320, 512 - from);
    SDL_Rect src{int16_t(from), 0, uint16_t(first), 64}, dst{0, int16_t(top), 0, 0};
    SDL_BlitSurface(layer, &src, screen->surface, &dst);
    if (first < 320) {
        src = {0, 0, uint16_t(320 - first), 64};
        dst = {int16_t(first), int16_t(top), 0, 0};
        SDL_BlitSurface(layer, &src, screen->surface, &dst);
    }
}

struct SdlBackground {
    SDL_Surface* layers[3];
    SDL_Surface* terrain;
    const Session& game;
    explicit SdlBackground(Session& g) : game(g) {
        for (int k = 0; k < 3; k++) layers[k] = wrapRGB565(horizonImages[k]->pixels, 512, 64, k > 0);
        terrain = wrapRGB565(g.terrain.pixels.data(), terrainWidth, terrainRows, true);
    }
    void draw() {
        SDL_Surface* out = screen->surface;
        SDL_Rect sky{0, 0, 320, 64}, band{0, 160, 320, 64};
        SDL_FillRect(out, &sky, 0);
        blitWrapped(layers[0], game.horizonScroll1, 64);
        blitWrapped(layers[1], game.horizonScroll2, 160 - game.parallaxY / 3);
        SDL_FillRect(out, &band, 0xC618);
        blitWrapped(layers[2], game.horizonScroll3, 200 - game.parallaxY / 2);
        SDL_Rect src{0, 70, 320, 50}, dst{0, 190, 0, 0};
        SDL_BlitSurface(terrain, &src, out, &dst);
    }
};

std::vector<uint16_t> snapshot() { return {screen->pixels, screen->pixels + screen->pixelCount}; }

void BM_Background(benchmark::State& state) {
    startWorld();
    const Session& game = setScene();
    for (auto _ : state) {
        drawBackground(game, *screen);
        drawTerrain(game, *screen);
        benchmark::ClobberMemory();
    }
}

void BM_Background_SDLColorKey(benchmark::State& state) {
    startWorld();
    Session& game = setScene();
    SdlBackground sdl(game);
    // Same pixels or the comparison means nothing: both start from one screen.
    std::memset(screen->pixels, 0x5A, screen->pixelCount * 2);
    drawBackground(game, *screen);
    drawTerrain(game, *screen);
    const std::vector<uint16_t> ours = snapshot();
    std::memset(screen->pixels, 0x5A, screen->pixelCount * 2);
    sdl.draw();
    if (snapshot() != ours) state.SkipWithError("SDL's background differs from the game's");
    for (auto _ : state) {
        sdl.draw();
        benchmark::ClobberMemory();
    }
}

// Santa's first frame where the play scene puts him: the biggest sprite of play.
void BM_Sprite(benchmark::State& state) {
    startWorld();
    for (auto _ : state) {
        santaSprite->draw(*screen, 0, 120, 40);
        benchmark::ClobberMemory();
    }
}

// The same frame as 32-bit RGBA with its opacity in alpha: fully clear, fully
// solid and blended pixels in the same places as the mask's.
SDL_Surface* rgbaFrame(const Sprite& s) {
    SDL_Surface* out = SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, s.frameWidth, s.colourHeight, 32,
                                            0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    const int W = s.image->width, s0 = 0;
    for (int i = 0; i < s.colourHeight; i++)
        for (int j = 0; j < s.frameWidth; j++) {
            const uint16_t c = s.image->pixels[W * i + s0 + j];
            const int a = (s.image->pixels[W * (i + s.colourHeight) + s0 + j] >> 5) & 63;
            const uint32_t alpha = a > 55 ? 255 : a <= 1 ? 0 : a * 255 / 63;
            const uint32_t r = (c >> 11) * 255 / 31, g = ((c >> 5) & 63) * 255 / 63, b = (c & 31) * 255 / 31;
            static_cast<uint32_t*>(out->pixels)[i * out->pitch / 4 + j] = alpha << 24 | r << 16 | g << 8 | b;
        }
    SDL_SetAlpha(out, SDL_SRCALPHA, 255);
    return out;
}

void BM_Sprite_SDLPerPixelAlpha(benchmark::State& state) {
    startWorld();
    SDL_Surface* frame = rgbaFrame(*santaSprite);
    for (auto _ : state) {
        SDL_Rect dst{120, 40, 0, 0};
        SDL_BlitSurface(frame, nullptr, screen->surface, &dst);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(frame);
}

// The present model in the middle of the screen, cycling through 16 views.
void BM_PresentModel(benchmark::State& state) {
    startWorld();
    Mesh& m = *presentMesh;
    m.centerX = 160;
    m.centerY = 120;
    unsigned k = 0;
    for (auto _ : state) {
        m.pitch = int16_t(k * 39 % 628);
        m.yaw = int16_t(k * 157 % 628);
        m.transform();
        m.drawTextured();
        benchmark::ClobberMemory();
        k = (k + 1) & 15;
    }
}

void BM_StatusLine(benchmark::State& state) {
    startWorld();
    for (auto _ : state) {
        gameFont->drawText(10, 10, screen, "score 001200   misses XX...");
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_Background)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Background_SDLColorKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sprite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sprite_SDLPerPixelAlpha)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentModel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StatusLine)->Unit(benchmark::kMicrosecond);
