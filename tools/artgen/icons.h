// The desktop icons, one square picture per size, written as
// `dir`/snowtrek-<size>.png with transparency, and all of them together as
// `dir`/snowtrek.ico for Windows.
#pragma once
#include "canvas.h"

#include <map>
#include <string>

constexpr int iconSizes[] = {32, 48, 64, 128, 256};

bool writeIcons(const std::string& dir, const std::map<std::string, const Picture*>& pictures,
                const std::string& dataDir);
