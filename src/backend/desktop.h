// What the desktop editions share: the window's title, which carries the pause
// sign and the best score, and the small text file that keeps the best score
// between runs.
#pragma once
#include "backend/backend.h"

#include <cstdint>
#include <string>
#include <vector>

// "SNOWTREK", "SNOWTREK (paused)", "SNOWTREK (best 001600)" or both:
// "SNOWTREK (best 001600, paused)". No best is shown before a game has scored.
// Today's run and a race say so: "SNOWTREK: Today's run, 2026-12-17 (best
// 001600)", "SNOWTREK race: 001200 | best 000900, +300 on the ghost (best 001600)".
std::string windowTitle(const StatusShown& status);

// The score kept in `file`: 0 when there is no such file yet, and 0 after one
// line on stderr when it cannot be read or holds anything but a score.
int32_t readBestFile(const std::string& file);

// Keeps `best` in `file`, making its folder when needed, unless the file already
// holds a higher score (another game of the player's ended first). The score
// goes to a temporary file in the same folder that is then renamed over the old
// one, so a reader never sees half a file. On failure, one line on stderr and
// false; the old file is left as it was.
bool writeBestFile(const std::string& file, int32_t best);

// Keeps `bytes` as `file` the same way, whatever it held before; `what` names
// the file in the line on stderr ("last run").
bool writeFileWhole(const std::string& file, const std::string& bytes, const char* what);

// The kept run `which` ("last" or "best") beside the best score's `bestFile`:
// last.snowtrek-replay in the same folder; empty when there is no such place.
std::string keptRunFile(const std::string& bestFile, const char* which);

// The backends' keeping of a finished run there; nothing without a place.
void keepRunBeside(const std::string& bestFile, const char* which, const std::vector<uint8_t>& replay);
// The run kept there, read back; empty when there is none or it is larger than `largest`.
std::vector<uint8_t> keptRunBeside(const std::string& bestFile, const char* which, size_t largest);

// The backends' loading and keeping of the best score in `file`: an empty name
// means there is no place for it, so nothing is read (0) and keeping it is one
// line on stderr that says why, `noPlace`.
int32_t bestScoreIn(const std::string& file);
void keepBestScoreIn(const std::string& file, int32_t best, const char* noPlace);

// The SDL 2 backend keeps the best score in `file` rather than the desktop's
// place when a platform's own start says so before the game runs (Windows:
// %APPDATA%); an empty name means nowhere, for the reason `noPlace`.
void keepBestScoreAt(const std::string& file, const char* noPlace);

// Where the desktop keeps the best score: $XDG_DATA_HOME/snowtrek/best-score,
// or ~/.local/share/snowtrek/best-score when $XDG_DATA_HOME is unset or not an
// absolute path; empty (nothing kept) when neither tells a place.
std::string desktopBestFile();
