#include "game/objects.h"

#include "datasizes.h"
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

// The frame copies layer rows through a 512-wide row table and a 9-bit column
// wrap: any other shape would be read out of bounds, so refuse it here.
static Image* loadHorizon(const char* fileName, uint32_t size) {
    Image* layer = new Image(fileName, screen, size);
    if (layer->width != horizonWidth || layer->height < horizonRows) {
        std::fprintf(stderr, "%s: horizon layer is %dx%d, needs %d wide and at least %d rows\n", fileName,
                     layer->width, layer->height, horizonWidth, horizonRows);
        std::exit(1);
    }
    return layer;
}

void createObjects() {
    gameFont = new Font("data/font.png", screen, 7, 8);

    // The loading screen stays up while the pictures load.
    gameFont->drawText(10, 10, screen, "QUILLMOR presents SNOWTREK");
    gameFont->drawText(10, 20, screen, "version 1.0");
    gameFont->drawText(10, 40, screen, "now LOADING...");
    screen->update();

    Image* logo = new Image("data/logo.png", screen, logoFileSize);
    Image* santa = new Image("data/santa.png", screen, santaFileSize);
    Image* nose = new Image("data/nose.png", screen, noseFileSize);
    Image* deer = new Image("data/deer.png", screen, deerFileSize);
    Image* player = new Image("data/player.png", screen, playerFileSize);
    Image* skis = new Image("data/skis.png", screen, skisFileSize);
    Image* puff = new Image("data/puff.png", screen, puffFileSize);
    Image* hand = new Image("data/hand.png", screen, handFileSize);
    Image* zzzzz = new Image("data/zzzzz.png", screen, zzzzzFileSize);
    horizonImages[0] = loadHorizon("data/horizon1.png", horizon1FileSize);
    horizonImages[1] = loadHorizon("data/horizon2.png", horizon2FileSize);
    horizonImages[2] = loadHorizon("data/horizon3.png", horizon3FileSize);

    logoSprite = new Sprite(logo, logoFrames);
    santaSprite = new Sprite(santa, santaFrames);
    noseSprite = new Sprite(nose, noseFrames);
    for (Sprite*& d : deerSprites) d = new Sprite(deer, deerFrames);
    playerSprite = new Sprite(player, playerFrames);
    for (Sprite*& s : skiSprites) s = new Sprite(skis, skiFrames);
    puffSprite = new Sprite(puff, puffFrames);
    handSprite = new Sprite(hand, handFrames);
    zzzSprite = new Sprite(zzzzz, zzzFrames);

    presentMesh = new Mesh("data/gp2x.ase", "data/gp2xtex.png", screen, 28, 52, 70);
}

void prepareObjects() {
    presentMesh->depth = -50;
}
