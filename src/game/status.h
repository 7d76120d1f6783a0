// What the player is shown beside the 320 x 240 picture, which stays exactly
// the game's own: whether the game is paused, and the best score, kept between
// games and between runs.
#pragma once
#include "game/session.h"

void loadBestScore(Session& session);  // at start-up
void keepScore(Session& session);      // a game has ended (or the player quits): keep its score if it is the best
void statusStep(Session& session);     // once per pass: keeps a lost game's score, shows what changed
