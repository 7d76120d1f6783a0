#include "game/objects.h"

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

void createObjects() {}
void prepareObjects() {}
