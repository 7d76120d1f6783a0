// The game's fixed set of graphical objects, created once at start-up and kept
// for the whole run.
#pragma once
#include "gfx/font.h"
#include "gfx/image.h"
#include "gfx/sprite.h"
#include "datafiles.h"
#include "game/rules.h"
#include "mesh/mesh.h"

extern Font* gameFont;
extern Image* horizonImages[3];
extern Sprite* logoSprite;
extern Sprite* santaSprite;
extern Sprite* noseSprite;
extern Sprite* deerSprites[4];
extern Sprite* playerSprite;
extern Sprite* skiSprites[2];
extern Sprite* puffSprite;
extern Sprite* handSprite;
extern Sprite* zzzSprite;
extern Mesh* presentMesh;

// The model of a present, a console of presentCorners corners.
constexpr uint16_t presentCorners = 28;

constexpr int horizonWidth = 512;  // layers wrap at 512 columns
constexpr int horizonRows = 64;    // rows of each layer that are shown

// The start-up's own check of a picture before it is decoded: prints
// "<name> <length>" and ends the process with status 1 when the file cannot be
// opened or its length is not the table's. Returns the name.
const char* checkedFile(const DataFile& file);

void createObjects();   // the font, the loading screen, the pictures, sprites and model
void prepareObjects();  // the model's viewing depth
