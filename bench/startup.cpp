// snowtrek-startup SHIM PROGRAM [RUNS [UPDATES]]: starts PROGRAM RUNS times (default
// 9) with SHIM preloaded and prints the median, least and greatest milliseconds
// from the exec to its SDL_UpdateRect number UPDATES (default 2: the game's first
// composed frame; 1 for the bare SDL peer's first). Run from the directory with data/.
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

static double oneStart(const char* shim, const char* game, const char* updates) {
    int link[2];
    if (pipe(link) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(link[0]);
        if (!std::freopen("/dev/null", "w", stdout)) _exit(127);  // the loader's file sizes
        setenv("LD_PRELOAD", shim, 1);
        setenv("SNOWTREK_UPDATE_COUNT", updates, 1);
        setenv("SNOWTREK_FIRST_FRAME_FD", std::to_string(link[1]).c_str(), 1);
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        setenv("SNOWTREK_EXEC_NS", std::to_string(now.tv_sec * 1000000000LL + now.tv_nsec).c_str(), 1);
        execl(game, game, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(link[1]);
    char text[64] = {};
    const ssize_t got = read(link[0], text, sizeof text - 1);
    close(link[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return got > 0 ? std::atof(text) : -1;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SHIM PROGRAM [RUNS [UPDATES]]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 3 ? std::atoi(argv[3]) : 9;
    const char* updates = argc > 4 ? argv[4] : "2";
    std::vector<double> ms;
    for (int k = 0; k < runs; k++) {
        const double t = oneStart(argv[1], argv[2], updates);
        if (t < 0) {
            std::fprintf(stderr, "%s: ended before that update\n", argv[2]);
            return 1;
        }
        ms.push_back(t);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%s: exec to update %s: median %.1f ms (least %.1f, greatest %.1f, %d runs)\n", argv[2], updates,
                ms[ms.size() / 2], ms.front(), ms.back(), runs);
    return 0;
}
