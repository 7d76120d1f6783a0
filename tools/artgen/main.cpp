// artgen: paints every picture of the game, the glyph sheet, the present's model
// and its texture, then writes the table of the game's data files with the byte
// lengths the game checks, and draws a contact sheet of it all, the desktop icons
// and the web page's.
//
//   artgen [dataDir [tableHeader [contactSheet [iconDir [webIconDir]]]]]
//
// Defaults, from the repository root: data, src/datafiles.h, docs/art.png,
// packaging/icons, web.
// The output depends on nothing but this source: same source, same bytes.
#include "args.h"
#include "artgen.h"
#include "icons.h"
#include "sheet.h"
#include "pngwrite.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace {

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
    return bool(f);
}

long fileSize(const std::string& path) {
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    return f ? long(f.tellg()) : -1;
}

// Every file of data/, in the order the game reads it, and whether the game
// checks its byte length before decoding it. The game, both launchers and the
// tests read the table written from this list.
struct DataEntry {
    const char* file;
    bool checked;
};
constexpr DataEntry dataTable[] = {
    {"font.png", false},     {"logo.png", true},      {"santa.png", true},     {"nose.png", true},
    {"deer.png", true},      {"player.png", true},    {"skis.png", true},      {"puff.png", true},
    {"hand.png", true},      {"zzzzz.png", true},     {"horizon1.png", true},  {"horizon2.png", true},
    {"horizon3.png", true},  {"gp2xtex.png", true},   {"gp2x.ase", false},     {"snowtrek.it", false},
};

const char* const tableHead = R"(// Written by tools/artgen: every file the game reads from data/, in the order it
// reads them, with the byte length it checks before decoding a picture (0: none).
#pragma once
#include <cstdint>
#include <string_view>

struct DataFile {
    const char* name;  // from the game's folder
    uint32_t size;
};

constexpr DataFile dataFiles[] = {
)";

const char* const tableTail = R"(};

// The table's entry for a file the game reads: a name not in it does not compile.
consteval const DataFile& dataFile(std::string_view name) {
    for (const DataFile& f : dataFiles)
        if (name == f.name) return f;
    throw "not in the table of data files";
}
)";

}  // namespace

int main(int argc, char** argv) {
    if (int status = checkArguments(argc, argv, 0, 5, "[DATADIR [TABLE.h [SHEET.png [ICONDIR [WEBICONDIR]]]]]"); status >= 0)
        return status;
    const std::string dataDir = argc > 1 ? argv[1] : "data";
    const std::string tableHeader = argc > 2 ? argv[2] : "src/datafiles.h";
    const std::string sheetPath = argc > 3 ? argv[3] : "docs/art.png";
    const std::string iconDir = argc > 4 ? argv[4] : "packaging/icons";
    const std::string webIconDir = argc > 5 ? argv[5] : "web";

    std::vector<Picture> pictures = makeSkyFigures();
    for (Picture& p : makeSkierFigures()) pictures.push_back(std::move(p));
    pictures.push_back(makeLogo());
    for (Picture& p : makeLayers()) pictures.push_back(std::move(p));
    pictures.push_back(makeFont());
    pictures.push_back(makeConsoleTexture());

    for (const Picture& p : pictures) {
        const std::string path = dataDir + "/" + p.name;
        if (!writePng565(path, p.w, p.h, p.pixels.data())) {
            std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    const std::string modelPath = dataDir + "/gp2x.ase";
    if (!writeText(modelPath, makeConsoleModel())) {
        std::fprintf(stderr, "artgen: cannot write %s\n", modelPath.c_str());
        return 1;
    }

    std::string header = tableHead;
    for (const DataEntry& e : dataTable) {
        const long size = e.checked ? fileSize(dataDir + "/" + e.file) : 0;
        if (size < 0) {
            std::fprintf(stderr, "artgen: %s/%s is missing\n", dataDir.c_str(), e.file);
            return 1;
        }
        header += "    {\"data/" + std::string(e.file) + "\", " + std::to_string(size) + "},\n";
    }
    header += tableTail;
    if (!writeText(tableHeader, header)) {
        std::fprintf(stderr, "artgen: cannot write %s\n", tableHeader.c_str());
        return 1;
    }

    std::map<std::string, const Picture*> byName;
    for (const Picture& p : pictures) byName[p.name] = &p;
    if (!writeContactSheet(sheetPath, byName, dataDir)) {
        std::fprintf(stderr, "artgen: cannot write %s\n", sheetPath.c_str());
        return 1;
    }
    if (!writeIcons(iconDir, byName, dataDir)) {
        std::fprintf(stderr, "artgen: cannot write the icons in %s\n", iconDir.c_str());
        return 1;
    }
    if (!writeWebIcons(webIconDir, byName, dataDir)) {
        std::fprintf(stderr, "artgen: cannot write the web icons in %s\n", webIconDir.c_str());
        return 1;
    }
    return 0;
}
