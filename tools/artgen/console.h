// The present's shape, shared by its model (console.cpp) and its texture
// (consoleskin.cpp): a handheld console as a closed slab with rounded ends.
// Its outline in the x-z plane has 14 points (two half circles of 7), front and
// back at y = -/+ halfDepth. The eye looks along +y, x runs to the right and z
// down the screen, so the front faces -y.
//
// Texture (256 x 256, rows counted from the top; the game's V runs up from the
// bottom row): the front in rows 2..144, the back in rows 149..219, the edge
// band in rows 226..254.
#pragma once

constexpr float pi = 3.14159265f;
constexpr float halfFlat = 1.6f, radius = 2.1f, halfDepth = 0.7f;
constexpr float halfWidth = halfFlat + radius;
constexpr int strips = 7;
constexpr int outlinePoints = 14;

// Texture placement of the three regions, as continuous picture coordinates.
inline float frontCol(float x) { return 2 + 252 * (x + halfWidth) / (2 * halfWidth); }
inline float frontRow(float z) { return 2 + 142 * (z + radius) / (2 * radius); }
inline float backCol(float x) { return 2 + 252 * (halfWidth - x) / (2 * halfWidth); }  // seen from behind
inline float backRow(float z) { return 149 + 70 * (z + radius) / (2 * radius); }
inline float bandCol(int k) { return 4 + 248.0f * k / outlinePoints; }
inline float bandRow(float y) { return 226 + 28 * (y + halfDepth) / (2 * halfDepth); }
