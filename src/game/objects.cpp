/*
 * Loads the shared font, pictures, sprites and present model into the globals that drawing reads.
 * checkedFile compares a file's byte length with its dataFiles entry and ends the process when the
 * file is missing or the lengths differ. loadPicture and loadHorizon wrap it, and the latter also
 * checks the layer's shape. createObjects needs screen to exist first, because the font and
 * pictures are made against it and the loading text is drawn to it. prepareObjects runs afterwards
 * and sets the model's depth.
 */
#include "game/objects.h"

#include "game/loop.h"

#include <cstdio>
#include <cstdlib>

Font* gameFont = nullptr;
Image* horizonImages[3] = {};
Sprite* logoSprite = nullptr;
Sprite* santaSprite = nullptr;
Sprite* noseSprite = nullptr;
Sprite* deerSprites[4] = {};
Sprite* playerSprite = nullptr;
Sprite* skiSprites[2] = {};
Sprite* puffSprite = nullptr;
Sprite* handSprite = nullptr;
Sprite* zzzSprite = nullptr;
Mesh* presentMesh = nullptr;

const char* checkedFile(const DataFile& file) {
    FILE* f = std::fopen(file.name, "rb");
    // A missing file ends the process with status 1 and prints nothing.
    if (!f) std::exit(1);
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    // Each checked file's name and length go to standard output, even when the check then fails.
    std::printf("%s %d\n", file.name, int(size));
    // Entries sized 0 (the font, the model and the music) are opened by name instead, since any
    // nonempty file would fail this comparison.
    if (size != long(file.size)) std::exit(1);
    return file.name;
}

static Image* loadPicture(const DataFile& file) { return new Image(checkedFile(file), screen); }

// The frame copies layer rows through a 512-wide row table and a 9-bit column
// wrap: any other shape would be read out of bounds, so refuse it here.
static Image* loadHorizon(const DataFile& file) {
    const char* fileName = file.name;
    Image* layer = loadPicture(file);
    // The width must be exactly horizonWidth; extra rows are allowed.
    if (layer->width != horizonWidth || layer->height < horizonRows) {
        std::fprintf(stderr, "%s: horizon layer is %dx%d, needs %d wide and at least %d rows\n", fileName,
                     layer->width, layer->height, horizonWidth, horizonRows);
        std::exit(1);
    }
    return layer;
}

void createObjects() {
    gameFont = new Font(dataFile("data/font.png").name, screen, 7, 8);

    // The loading screen stays up while the pictures load.
    gameFont->drawText(10, 10, screen, "QUILLMOR presents SNOWTREK");
    gameFont->drawText(10, 20, screen, "version 1.0");
    gameFont->drawText(10, 40, screen, "now LOADING...");
    screen->update();

    Image* logo = loadPicture(dataFile("data/logo.png"));
    Image* santa = loadPicture(dataFile("data/santa.png"));
    Image* nose = loadPicture(dataFile("data/nose.png"));
    Image* deer = loadPicture(dataFile("data/deer.png"));
    Image* player = loadPicture(dataFile("data/player.png"));
    Image* skis = loadPicture(dataFile("data/skis.png"));
    Image* puff = loadPicture(dataFile("data/puff.png"));
    Image* hand = loadPicture(dataFile("data/hand.png"));
    Image* zzzzz = loadPicture(dataFile("data/zzzzz.png"));
    horizonImages[0] = loadHorizon(dataFile("data/horizon1.png"));
    horizonImages[1] = loadHorizon(dataFile("data/horizon2.png"));
    horizonImages[2] = loadHorizon(dataFile("data/horizon3.png"));

    logoSprite = new Sprite(logo, logoFrames);
    santaSprite = new Sprite(santa, santaFrames);
    noseSprite = new Sprite(nose, noseFrames);
    // The four deer share one Image, as the two skis do; each gets its own Sprite.
    for (Sprite*& d : deerSprites) d = new Sprite(deer, deerFrames);
    playerSprite = new Sprite(player, playerFrames);
    for (Sprite*& s : skiSprites) s = new Sprite(skis, skiFrames);
    puffSprite = new Sprite(puff, puffFrames);
    handSprite = new Sprite(hand, handFrames);
    zzzSprite = new Sprite(zzzzz, zzzFrames);

    // The texture's length is checked before the model is read, as the pictures' are.
    const char* texture = checkedFile(dataFile("data/gp2xtex.png"));
    // The corner count passed here is the limit that drawPresents checks against vertexCount
    // before it projects anything.
    presentMesh = new Mesh(dataFile("data/gp2x.ase").name, texture, screen, presentCorners, 52, 70);
}

void prepareObjects() {
    // presentMesh must already exist, so this can only run after createObjects.
    presentMesh->depth = -50;
}
