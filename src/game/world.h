// The world: exactly what a tick reads and changes, and nothing else. A run's
// start, the state hash and a replay's checks are all about this value; the
// player's session around it (the clock, the pause, the best score, what is
// shown, the recording) lives in Session. The pictures, the font, the model
// and the tables are loaded once and shared read-only, so worlds are plain
// values: several tick side by side, and a new one is a fresh value.
// Widths are part of the behaviour: 16-bit values wrap, and a few are stored
// unsigned and tested signed.
#pragma once
#include "game/presents.h"
#include "game/rules.h"
#include "game/random.h"
#include "game/terrain.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Which screen is up; the B button counts down through them.
enum ScreenState : int32_t { play = 0, credits = 1, story = 2 };

// What every game starts from, at program start and again after GAME OVER.
struct Round {
    int32_t score = 0;
    int32_t misses = 0;
    bool gameOver = false;
    int32_t catchCredit = fullCatchCredit;  // compared unsigned
    uint16_t spawnCountdown = firstRelease;                 // tested as int16
    uint16_t spawnInterval = firstInterval;                 // tested as int16

    bool operator==(const Round&) const = default;
};

// What a run's start carries over from the play before it: no count of ticks
// or draws tells these, so a replay records them.
struct Carried {
    int16_t playerX = 200;
    uint32_t handAngle = 0;
    int16_t handSpeed = 40;
    uint16_t buttonDelay = storyDelay;
    uint16_t messageIndex = 0;
    uint16_t gotItTimer = 0;
    int16_t gotItX = 0, gotItY = 0;
    uint16_t missedTimer = 0;
    int16_t missedX = 0, missedY = 0;

    bool operator==(const Carried&) const = default;
};

// The frame each animated figure shows; the strips themselves are shared.
struct FigureFrames {
    uint16_t santa = 0;
    uint16_t nose = 0;
    uint16_t player = 0;
    uint16_t skis = 0;  // both skis, from the slope under them
    uint16_t puff = 0;
    uint16_t zzz = 0;

    bool operator==(const FigureFrames&) const = default;
};

struct World : Round, Carried {
    int32_t screenState = story;
    uint32_t tickCount = 0;

    // The skier stands on the slope: his height and the background's follow from it.
    int16_t playerY = 150;
    int16_t parallaxY = 0;

    // Background and messages
    uint16_t horizonScroll1 = 0;
    uint16_t horizonScroll2 = 0;
    uint16_t horizonScroll3 = 0;
    uint16_t messageTimer = firstMessageTicks;

    std::vector<Present> presents;      // falling, in release order
    std::vector<Present> lostPresents;  // those falling when the game was lost, shown on its first frame
    Random random;
    Terrain terrain = Terrain::prepared();
    FigureFrames frames;

    // B after GAME OVER: the score and the rules start again; the world goes on.
    void startNewGame();

    bool operator==(const World&) const = default;
};

// How a run's start comes by each field of the world.
enum class AtStart : uint8_t {
    newGame,  // the value of a new game: Round's, no presents, the play screen
    clock,    // follows from the ticks and random draws since the program started
    stance,   // follows from where the skier stands
    carried,  // carried over from before the run: recorded in its start
    drawn,    // only ever drawn, never read by a tick: left out of the state hash
};

// Every field of the world once, in the state hash's order: visit(field, AtStart).
// A field added to World goes here too; tests/world_test.cpp fails until it does.
template <class W, class Visit>
void visitWorld(W& w, Visit&& visit) {
    using enum AtStart;
    visit(w.screenState, newGame);
    visit(w.score, newGame);
    visit(w.misses, newGame);
    visit(w.catchCredit, newGame);
    visit(w.gameOver, newGame);
    visit(w.buttonDelay, carried);
    visit(w.spawnCountdown, newGame);
    visit(w.spawnInterval, newGame);
    visit(w.horizonScroll1, clock);
    visit(w.horizonScroll2, clock);
    visit(w.horizonScroll3, clock);
    visit(w.messageTimer, clock);
    visit(w.messageIndex, carried);
    visit(w.gotItTimer, carried);
    visit(w.missedTimer, carried);
    visit(w.playerX, carried);
    visit(w.playerY, stance);
    visit(w.parallaxY, stance);
    visit(w.handSpeed, carried);
    visit(w.gotItX, carried);
    visit(w.gotItY, carried);
    visit(w.missedX, carried);
    visit(w.missedY, carried);
    visit(w.tickCount, clock);
    visit(w.handAngle, carried);
    visit(w.frames.santa, clock);
    visit(w.frames.nose, clock);
    visit(w.frames.player, clock);
    visit(w.frames.skis, stance);
    visit(w.frames.puff, clock);
    visit(w.frames.zzz, clock);
    visit(w.presents, newGame);
    visit(w.random, clock);
    visit(w.terrain, clock);
    visit(w.lostPresents, drawn);
}

// The reminder that goes with visitWorld: how many fields each part of the
// world has, counted by the compiler. A field added anywhere changes a count
// here; visit it, then change the count.
namespace worldfields {
struct Any {
    template <class T>
    operator T&() const;
};
template <size_t>
using AnyFor = Any;
template <class T, size_t... I>
constexpr bool takes(std::index_sequence<I...>) {
    return requires { T{AnyFor<I>{}...}; };
}
// The most initialisers T takes: a default that is explicit (the generator's)
// means fewer than all of them may not do.
template <class T, size_t n = 32>
constexpr size_t count() {
    if constexpr (n == 0 || takes<T>(std::make_index_sequence<n>{}))
        return n;
    else
        return count<T, n - 1>();
}
}  // namespace worldfields
static_assert(worldfields::count<Round>() == 6 && worldfields::count<Carried>() == 11 &&
                  worldfields::count<FigureFrames>() == 6 && worldfields::count<World>() == 2 + 12 + 1,
              "a field was added to the world: visit it in visitWorld, then count it here");
