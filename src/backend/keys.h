// The keys the game knows, by SDL 1.2's numbers on every machine: the SDL 1.2
// backend passes them through, the SDL 2 and browser backends translate their
// own codes into them, and the page's on-screen buttons send them. This list is
// the only place the numbers are written; the page's build reads it too
// (the `X(name, number)` lines), so keep one key to a line.
#pragma once
#include <cstdint>

#define SNOWTREK_KEYS(X) \
    X(keyBackspace, 8)   \
    X(keyReturn, 13)     \
    X(keyEscape, 27)     \
    X(keySpace, 32)      \
    X(keyPlus, 43)       \
    X(keyMinus, 45)      \
    X(keyEquals, 61)     \
    X(keyB, 98)          \
    X(keyP, 112)         \
    X(keyKpMinus, 269)   \
    X(keyKpPlus, 270)    \
    X(keyUp, 273)        \
    X(keyDown, 274)      \
    X(keyRight, 275)     \
    X(keyLeft, 276)

#define SNOWTREK_KEY_ENUM(name, number) name = number,
enum Key : uint16_t { SNOWTREK_KEYS(SNOWTREK_KEY_ENUM) keyCount = 323 };
#undef SNOWTREK_KEY_ENUM
