// Minimal PNG writer for our own pictures: the asset generator, the tools and the
// tests' fixture pictures. Output is deterministic: fixed compression settings,
// no time stamp, no text chunks.
#pragma once
#include <cstdint>
#include <string>

// 8-bit RGB, w * h * 3 bytes, row by row.
bool writePngRgb(const std::string& path, int w, int h, const uint8_t* rgb);

// 8-bit RGB with 8-bit straight (not premultiplied) alpha, w * h * 4 bytes.
bool writePngRgba(const std::string& path, int w, int h, const uint8_t* rgba);

// RGB565 pixels, expanded to 8 bits a channel by bit replication, so that loading
// the file and converting it back to RGB565 gives exactly the same pixels.
bool writePng565(const std::string& path, int w, int h, const uint16_t* pixels);

// Expands one RGB565 pixel into three 8-bit channels.
void rgb565To888(uint16_t p, uint8_t out[3]);
