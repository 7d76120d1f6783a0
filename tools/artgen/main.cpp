// artgen: paints every picture of the game, the glyph sheet, the present's model
// and its texture, then records their byte lengths for the game to check and
// draws a contact sheet of it all, the desktop icons and the web page's.
//
//   artgen [dataDir [sizesHeader [contactSheet [iconDir [webIconDir]]]]]
//
// Defaults, from the repository root: data, src/datasizes.h, docs/art.png,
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

// The constants the game compares each checked file with, in loading order.
const char* const checkedFiles[][2] = {
    {"logo.png", "logoFileSize"},         {"santa.png", "santaFileSize"},
    {"nose.png", "noseFileSize"},         {"deer.png", "deerFileSize"},
    {"player.png", "playerFileSize"},     {"skis.png", "skisFileSize"},
    {"puff.png", "puffFileSize"},         {"hand.png", "handFileSize"},
    {"zzzzz.png", "zzzzzFileSize"},       {"horizon1.png", "horizon1FileSize"},
    {"horizon2.png", "horizon2FileSize"}, {"horizon3.png", "horizon3FileSize"},
    {"gp2xtex.png", "textureFileSize"},
};

}  // namespace

int main(int argc, char** argv) {
    if (int status = checkArguments(argc, argv, 0, 5, "[DATADIR [SIZES.h [SHEET.png [ICONDIR [WEBICONDIR]]]]]"); status >= 0)
        return status;
    const std::string dataDir = argc > 1 ? argv[1] : "data";
    const std::string sizesHeader = argc > 2 ? argv[2] : "src/datasizes.h";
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

    std::string header =
        "// Written by tools/artgen: the byte length of every checked data file.\n"
        "#pragma once\n#include <cstdint>\n";
    for (const auto& [file, constant] : checkedFiles) {
        long size = fileSize(dataDir + "/" + file);
        if (size < 0) {
            std::fprintf(stderr, "artgen: %s/%s is missing\n", dataDir.c_str(), file);
            return 1;
        }
        header += "constexpr uint32_t " + std::string(constant) + " = " + std::to_string(size) + ";\n";
    }
    if (!writeText(sizesHeader, header)) {
        std::fprintf(stderr, "artgen: cannot write %s\n", sizesHeader.c_str());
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
