// A replay watched in the window: the run plays at its own pace, twice or four
// times as fast; P or Space pauses, Right steps one tick while paused, Up and
// Down change the speed, Escape, releasing Backspace or closing the window
// leaves. The title says it is a replay. Nothing of the player's is kept.
#pragma once
#include <string>

// Plays `file` in the game's window; 1 after one line on stderr when the file is
// refused or goes another way than it was recorded, else 0.
int watchReplay(const std::string& file);

// "SNOWTREK replay, 2x", "SNOWTREK replay, 1x, paused", "SNOWTREK replay, ended".
std::string replayTitle(int speed, bool paused, bool ended);
