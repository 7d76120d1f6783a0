// snowtrek-text: draws lines of text with the game's font onto a magenta (0xF81F)
// screen and writes it as a PNG. The window test lays this over a screenshot of
// the running game: where the text pixels already match, nothing changes.
//
//   snowtrek-text OUT.png X Y TEXT [X Y TEXT]...
#include "args.h"
#include "gfx/font.h"
#include "gfx/tables.h"
#include "pngwrite.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    // Only the first argument is read for options: a text may start with '-'.
    const char* usage = "OUT.png X Y TEXT [X Y TEXT]...";
    if (int status = checkArguments(argc > 1 ? 2 : 1, argv, 1, 1, usage); status >= 0) return status;
    if (argc < 5 || (argc - 2) % 3 != 0) {
        std::fprintf(stderr, "usage: %s %s\n", argv[0], usage);
        return 2;
    }
    buildTables();
    Screen screen(320, 240, 16);
    Font font("data/font.png", &screen, 7, 8);
    for (int i = 0; i < screen.pixelCount; i++) screen.pixels[i] = 0xF81F;
    for (int a = 2; a + 2 < argc; a += 3)
        font.drawText(uint16_t(std::atoi(argv[a])), uint16_t(std::atoi(argv[a + 1])), &screen, argv[a + 2]);
    return writePng565(argv[1], screen.width, screen.height, screen.pixels) ? 0 : 1;
}
