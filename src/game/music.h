// The background music: one Impulse Tracker module mixed in software by libmikmod.
// Position 10 onward is the title-screen tune, position 0 onward the in-play tune.
#pragma once
#include "datafiles.h"

struct MODULE;  // libmikmod's module record
extern MODULE* musicModule;  // loaded at start-up

constexpr const char* musicFile = dataFile("data/snowtrek.it").name;
constexpr int titleSongPosition = 10;

void musicSetup();       // drivers (the silent one when no other works), loaders, init, load; ends the process on failure
void musicStart();       // loop on, play, jump to the title tune
void musicShutdown();

void musicStartAction();  // VOL+: play again if stopped
void musicStopAction();   // VOL-: stop if playing
void musicJumpToPlay();   // play begins: back to the top of the song
