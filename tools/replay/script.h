// A scripted timeline of inputs played through the real game's passes on a
// simulated clock, one line of record per slot: what snowtrek-replay prints and
// tests/golden/replay.txt keeps. Each session is handed its clock and input as
// values and draws into its own screen, so several can play at once on
// several threads.
//
// Slot s of the timeline is the 50 ms from s * 50 on, and each slot runs two
// passes of the main loop (one with its tick due, which draws the slot's frame,
// one without). After the first pass, a line:
//   <slot> <frame hash> tick <n> screen <n> paused <0|1> score <n> misses <n>
//   gameOver <0|1> catchCredit <n> spawnCountdown <n> playerX <n> presents <n> [<shot>...]
// Script lines, by slot:
//   <slot> hold <input>...      held from this slot on
//   <slot> release <input>...
//   <slot> press p              a key-down of P (pause on / off)
//   <slot> focus                the window loses the focus (the game pauses)
//   <slot> stall <ms>           the machine stalls before this slot's pass: the clock
//                               and every later slot move on by <ms>, and the pass
//                               catches up the ticks that fell due
//   <slot> quit                 the window is closed: the game ends after this pass
//   <slot> shot <name>          name the slot's frame
//   <slot> contrast <name>      measure how the slot's texts stand out
//   <slot> end
// Inputs: the pad's left right up down upleft upright downleft downright start b
// volup voldown, and the keyboard's return.
#pragma once
#include "game/session.h"
#include "gfx/screen.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ScriptEvent {
    uint32_t slot;
    std::string verb;
    std::vector<std::string> args;
};

// The script's events in slot order; false after one line on stderr naming
// what is wrong.
bool parseScript(const char* path, std::vector<ScriptEvent>& events);

// FNV-1a over the frame's bytes, low byte first: the same on every machine.
uint64_t frameHash(const uint16_t* pixels, int count);

// The record line of a slot, without its shots and line end.
std::string slotLine(uint32_t slot, const Session& game, const Screen& target);

// What a slot's first pass left: its line, the shots and contrasts it names.
struct Slot {
    uint32_t number;
    std::string line;
    std::vector<std::string> shots, contrasts;
};

// Plays the script from program start into session and target, calling after
// for each slot's first pass. The caller installs the fake platform (which
// records the music and status calls) and opens its pad (joystick =
// fakeJoystick()) once for the process. Runs that end are kept after their
// pass, as the game keeps them. Stops at the end or when the session asks to quit.
void playScript(const std::vector<ScriptEvent>& events, Session& game, Screen& target,
                const std::function<void(const Slot&)>& after);
