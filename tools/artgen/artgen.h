// The asset generator's pieces: each returns finished pictures, ready to write.
#pragma once
#include "canvas.h"

#include <string>
#include <vector>

Picture makeStrip(const char* name, int frameCount, Canvas (*frame)(int));

std::vector<Picture> makeSkyFigures();    // santa, nose, deer, zzzzz
std::vector<Picture> makeSkierFigures();  // player, skis, puff, hand
Picture makeLogo();
std::vector<Picture> makeLayers();  // horizon1..3
Picture makeFont();

// The present's model: the ASE text and its texture.
std::string makeConsoleModel();
Picture makeConsoleTexture();
