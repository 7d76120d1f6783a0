// snowtrek-one-frame [drawing]: composes one play frame with twelve presents for
// callgrind (bench/frame_count.sh), which counts only that frame: the frame before
// it warms SDL up. With "drawing", the frame is not handed to SDL.
#include "world.h"

#include "game/frame.h"

#include <cstring>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

int main(int argc, char** argv) {
    setUpPlay(12);
    showFrames = !(argc > 1 && std::strcmp(argv[1], "drawing") == 0);
    composeFrame();
    CALLGRIND_TOGGLE_COLLECT;
    composeFrame();
    CALLGRIND_TOGGLE_COLLECT;
    return 0;
}
