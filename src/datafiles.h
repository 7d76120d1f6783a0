// Written by tools/artgen: every file the game reads from data/, in the order it
// reads them, with the byte length it checks before decoding a picture (0: none).
#pragma once
#include <cstdint>
#include <string_view>

struct DataFile {
    const char* name;  // from the game's folder
    uint32_t size;
};

constexpr DataFile dataFiles[] = {
    {"data/font.png", 0},
    {"data/logo.png", 8232},
    {"data/santa.png", 1929},
    {"data/nose.png", 566},
    {"data/deer.png", 1080},
    {"data/player.png", 1967},
    {"data/skis.png", 1363},
    {"data/puff.png", 3987},
    {"data/hand.png", 339},
    {"data/zzzzz.png", 532},
    {"data/horizon1.png", 5463},
    {"data/horizon2.png", 10725},
    {"data/horizon3.png", 2438},
    {"data/gp2xtex.png", 3681},
    {"data/gp2x.ase", 0},
    {"data/snowtrek.it", 0},
};

// The table's entry for a file the game reads: a name not in it does not compile.
consteval const DataFile& dataFile(std::string_view name) {
    for (const DataFile& f : dataFiles)
        if (name == f.name) return f;
    throw "not in the table of data files";
}
