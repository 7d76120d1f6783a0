// `snowtrek-server submit FILE NAME [URL]`: a desktop player's kept run sent to
// a leaderboard, its receipt or the reason it was refused printed.
#pragma once
#include <string>
#include <vector>

int submitRun(const std::vector<std::string>& args);
