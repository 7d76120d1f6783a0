// SNOWTREK: catch the presents falling from Santa's sleigh.
#include "game/loop.h"

int main(int, char**) {
    startUp();
    while (!quitRequested) runPass();
    shutDown();
    return 0;
}
