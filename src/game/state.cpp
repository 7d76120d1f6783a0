/*
 * Defines every global that state.h declares, each set to its start-up value; resetGameState
 * writes the same values back, so the two lists must change together or a second game in one
 * process starts differently from the first. The reset leaves the message texts as they are.
 */
#include "game/state.h"

#include <cstring>

// 2 is the story screen, where the program starts.
int32_t screenState = 2;
uint16_t buttonDelay = 5;
bool paused = false;
int16_t steer = 0;
SDL_Joystick* joystick = nullptr;
MODULE* musicModule = nullptr;

int32_t score = 0;
int32_t misses = 0;
bool gameOver = false;
int32_t catchCredit = 1000;
uint16_t spawnCountdown = 10;
uint16_t spawnInterval = 100;

uint32_t nextTickTime = 0;
uint32_t tickCount = 0;

int16_t playerX = 200;
int16_t playerY = 150;
int16_t parallaxY = 0;
uint32_t handAngle = 0;
int16_t handSpeed = 40;

uint16_t horizonScroll1 = 0;
uint16_t horizonScroll2 = 0;
uint16_t horizonScroll3 = 0;
uint16_t messageTimer = 20;
uint16_t messageIndex = 0;
// Each text must fit messageSlot bytes with its terminator: the longest, "is Santa sleeping
// again?", takes 25 of the 30.
char messageTexts[4][messageSlot] = {
    "brrr it's cold",
    "I hate my job",
    "are we there yet?",
    "is Santa sleeping again?",
};
uint16_t gotItTimer = 0;
int16_t gotItX = 0, gotItY = 0;
uint16_t missedTimer = 0;
int16_t missedX = 0, missedY = 0;
int16_t leadDeerBob = 0;

void resetGameState() {
    screenState = 2;
    buttonDelay = 5;
    paused = false;
    steer = 0;
    joystick = nullptr;
    musicModule = nullptr;
    score = 0;
    misses = 0;
    gameOver = false;
    catchCredit = 1000;
    spawnCountdown = 10;
    spawnInterval = 100;
    nextTickTime = 0;
    tickCount = 0;
    playerX = 200;
    playerY = 150;
    parallaxY = 0;
    handAngle = 0;
    handSpeed = 40;
    horizonScroll1 = horizonScroll2 = horizonScroll3 = 0;
    messageTimer = 20;
    messageIndex = 0;
    gotItTimer = 0;
    gotItX = gotItY = 0;
    missedTimer = 0;
    missedX = missedY = 0;
    leadDeerBob = 0;
}
