// The game's global variables: how the controls, the tick and the frame talk to
// each other. Widths are part of the behaviour: 16-bit values wrap, and a few are
// stored unsigned and tested signed.
#pragma once
#include "backend/backend.h"

#include <cstdint>

struct MODULE;  // libmikmod's module record

// Screen flow and controls
extern int32_t screenState;  // 2 story, 1 credits, 0 play
extern uint16_t buttonDelay;
extern bool paused;
extern int16_t steer;
extern SDL_Joystick* joystick;
extern MODULE* musicModule;

// Rules and score
extern int32_t score;
extern int32_t misses;
extern bool gameOver;
extern int32_t catchCredit;      // compared unsigned
extern uint16_t spawnCountdown;  // tested as int16
extern uint16_t spawnInterval;   // tested as int16

// Timing
extern uint32_t nextTickTime;
extern uint32_t tickCount;

// The skier
extern int16_t playerX;
extern int16_t playerY;
extern int16_t parallaxY;
extern uint32_t handAngle;
extern int16_t handSpeed;

// Background, messages and texts
extern uint16_t horizonScroll1;
extern uint16_t horizonScroll2;
extern uint16_t horizonScroll3;
extern uint16_t messageTimer;
extern uint16_t messageIndex;
constexpr int messageSlot = 30;
extern char messageTexts[4][messageSlot];
extern uint16_t gotItTimer;
extern int16_t gotItX, gotItY;
extern uint16_t missedTimer;
extern int16_t missedX, missedY;
extern int16_t leadDeerBob;

// Puts every variable back to its value at program start (for tests and tools
// that run the game more than once in one process).
void resetGameState();
