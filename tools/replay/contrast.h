// How well the texts stand out on the frame just composed: the WCAG contrast
// between each pixel of a letter's light strokes and what lies around it.
#pragma once
#include "game/session.h"

#include <cstdint>

struct TextContrast {
    int strokePixels = 0;   // light stroke pixels of every text on the frame
    double median = 0;      // contrast ratios, 1 to 21
    double worstTenth = 0;  // the ratio nine in ten stroke pixels reach
    double shareAA = 0;     // share of stroke pixels at 4.5:1 or more (WCAG's AA for text)
};

// WCAG 2 relative luminance of an RGB565 pixel, 0..1.
double relativeLuminance(uint16_t pixel);

// Composes the frame of the game as it stands, then again twice with
// the font's light pixels swapped for two markers to find the strokes, and
// measures each stroke pixel against the mean luminance of the pixels within
// two of it that are not strokes: the glyph's own outline and the scene beyond
// it. Leaves the screen and the font as they were.
TextContrast measureTextContrast(const Session& game);
