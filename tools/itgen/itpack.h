// Impulse Tracker 2.15 sample compression, 16-bit: lossless, and what keeps
// the module small enough for the web page's download.
#pragma once

#include <cstdint>
#include <vector>

// The packed form of `pcm`: blocks of up to 16384 samples, each a 16-bit
// byte count and a bit stream of second differences at varying widths.
std::vector<uint8_t> packIt215(const std::vector<int16_t>& pcm);
