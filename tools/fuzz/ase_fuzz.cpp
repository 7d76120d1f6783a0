// libFuzzer target for the model loader: every input is read as the game's model
// (28 vertices, 52 faces, 70 texture vertices) and as a small one (4 of each), and
// whatever is accepted is drawn. Run from the repository root, where data/ is:
//
//   build-fuzz/snowtrek-ase-fuzz -dict=tests/fuzz/ase.dict CORPUS_DIR tests/fuzz/ase-corpus
#include "ase_harness.h"

#include <cstdlib>

static Mesh* shippedModel;  // kept, so that leak checking at exit stays quiet
static Mesh* gameModel;
static Mesh* smallModel;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    buildTables();
    // The shipped model gives the texture and the view every input is drawn with.
    shippedModel = new Mesh("data/gp2x.ase", "data/gp2xtex.png", new Screen(320, 240, 16), 28, 52, 70);
    gameModel = new Mesh(asefuzz::withCounts(*shippedModel, 28, 52, 70));
    smallModel = new Mesh(asefuzz::withCounts(*shippedModel, 4, 4, 4));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (Mesh* m : {gameModel, smallModel}) {
        const std::string refusal = asefuzz::exercise(*m, data, size);
        // A refusal is printed as one line after the file's name.
        if (refusal.find('\n') != std::string::npos) std::abort();
    }
    return 0;
}
