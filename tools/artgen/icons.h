// The desktop icons, one square picture per size, written as
// `dir`/snowtrek-<size>.png with transparency, and all of them together as
// `dir`/snowtrek.ico for Windows; and the web page's, written as
// `dir`/icon-192.png, icon-512.png and icon-maskable.png.
#pragma once
#include "canvas.h"

#include <map>
#include <string>

constexpr int iconSizes[] = {32, 48, 64, 128, 256};

bool writeIcons(const std::string& dir, const std::map<std::string, const Picture*>& pictures,
                const std::string& dataDir);
bool writeWebIcons(const std::string& dir, const std::map<std::string, const Picture*>& pictures,
                   const std::string& dataDir);
