// The contact sheet: every figure at 2x over the game's own backgrounds, the
// glyphs, the layers and the texture, in one picture for the README.
#pragma once
#include "canvas.h"

#include <map>
#include <string>

bool writeContactSheet(const std::string& path, const std::map<std::string, const Picture*>& pictures,
                       const std::string& dataDir);
