// The rules of play: the number that names them, and the numbers a tick plays
// by that the rest of the program reasons with (where a run can start, what a
// replay may claim). A run plays the same on every build of the same rules.
#pragma once
#include <cstdint>

// Bumped by hand when, and only when, what a tick does changes: the art, the
// music, the page, the server and the packaging never touch it. A replay of
// other rules is refused by name; tests/golden/rules.txt holds the fingerprint
// of each version's play, and the golden test fails when the play moves
// without a bump or a bump comes without a move (docs/replay.md).
constexpr uint16_t rulesVersion = 1;

constexpr uint32_t tickMs = 50;

// How many frames each figure's strip holds; the tick steps through them.
constexpr uint16_t logoFrames = 1, santaFrames = 3, noseFrames = 4, deerFrames = 2, playerFrames = 9, skiFrames = 7,
                   puffFrames = 9, handFrames = 5, zzzFrames = 5;

// The skier. Each tick first keeps him within skierLeftmost..skierRightmost,
// then steering moves him; where he then stands the slope may pull him.
constexpr int16_t skierLeftmost = 10, skierRightmost = 285;
constexpr int16_t stepLeft = 4, stepRight = 6;
constexpr int16_t steepPull = 1;      // steep ground (skis tilted 5 or 6) slides him left a column
constexpr int16_t steepPushCost = 3;  // and costs him this much of a push right
constexpr int16_t glidePull = 1;      // falling ground (skis 0 or 1) carries him right every second tick
// His hand turns at these speeds: standing, pushing left, pushing right, gliding.
constexpr int16_t handStill = 30, handLeft = 60, handRight = -60, handGlide = 20;
constexpr int16_t handFastest = 60;
// Where a tick can stand him (his place after steering) and where the slope can
// leave him after that.
constexpr int16_t leftmostStand = skierLeftmost - stepLeft, rightmostStand = skierRightmost + stepRight;
constexpr int16_t leftmostPlayer = leftmostStand - steepPull, rightmostPlayer = rightmostStand + glidePull;

// The screens before play: B waits storyDelay ticks on the story, and after each
// press that arms a title screen, advanceDelay more. No run starts earlier.
constexpr uint16_t storyDelay = 5, advanceDelay = 10;
constexpr uint32_t earliestStart = storyDelay + 2 * advanceDelay;

// Santa's crew: a new message every messageEvery ticks, drawn from the generator
// (one number), shown for messageTicks; the first shows firstMessageTicks from the start.
constexpr uint32_t messageEvery = 120;
constexpr uint16_t messageCount = 4, messageTicks = 30, firstMessageTicks = 20;
constexpr uint16_t signTicks = 20;  // "got it!" and "missed!" stay this long

// The presents: released at releaseX, releaseY; each draws drawsPerPresent numbers.
// The first comes firstRelease ticks into a game, the next firstInterval after it,
// each later one releaseStep sooner, down to shortestInterval.
constexpr int16_t releaseX = 180, releaseY = 30;
constexpr uint32_t drawsPerPresent = 5;
constexpr uint16_t firstRelease = 10, firstInterval = 100, releaseStep = 3, shortestInterval = 15;

// Scoring: a catch is worth catchPoints; catchesToForgive catches in a row take
// back a miss; the miss after mostMisses ends the game.
constexpr int32_t catchPoints = 100;
constexpr int32_t catchesToForgive = 10;
constexpr int32_t fullCatchCredit = catchesToForgive * catchPoints;  // counted down by each catch
constexpr int32_t mostMisses = 5;
