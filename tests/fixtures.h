// Small helpers the tests share: the one headless Screen of a test program, a
// screen inside a guard buffer, hand-made and file-made pictures, and a child
// process whose standard output and exit status a test can look at (not on
// Windows, which has no fork), and the command line that starts one of our own
// programs.
#pragma once
#include "gfx/image.h"
#include "gfx/screen.h"
#include "gfx/tables.h"
#include "pngwrite.h"

#include <SDL.h>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fixtures {

// Any character but a line end, in the regular expressions of death tests:
// POSIX's bracket expression on Linux; GoogleTest's own expressions on Windows
// have no brackets, but there a dot stops at a line end.
#ifdef _WIN32
inline const std::string lineChar = ".";
#else
inline const std::string lineChar = "[^\n]";
#endif

// SDL opens one video mode per process, so every test of a program shares this
// Screen (320 x 240 x 16, headless unless a driver is already chosen).
inline Screen& testScreen() {
    static Screen* screen = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        buildTables();
        return new Screen(320, 240, 16);
    }();
    return *screen;
}

// The words that start our program at path. A cross build's tests run under an
// emulator (SNOWTREK_EMULATOR, say "qemu-arm -L sysroot"), and only it can start
// the programs they start in turn; under Wine, a Windows program starts the
// others itself, as .exe files.
inline std::vector<std::string> ownProgram(const std::string& path) {
    std::vector<std::string> words;
#ifdef _WIN32
    words.push_back(path + ".exe");
#else
    std::istringstream emulator(std::getenv("SNOWTREK_EMULATOR") ? std::getenv("SNOWTREK_EMULATOR") : "");
    for (std::string w; emulator >> w;) words.push_back(w);
    words.push_back(path);
#endif
    return words;
}

// A directory of this test program's own for fixture files. Only the process that
// made it removes it: children that exit through our own exit paths leave it be.
inline const std::string& tempDir() {
    // A death test's child on Windows runs the program anew, and finds the
    // directory its parent made in the environment.
    static bool made = false;
    static const std::string& dir = *[] {
        if (const char* inherited = std::getenv("SNOWTREK_TEST_DIR")) return new std::string(inherited);
        const auto base = std::filesystem::temp_directory_path();
        std::random_device random;
        for (int attempt = 0; attempt < 100; attempt++) {
            const auto name = base / ("snowtrek-test-" + std::to_string(random()));
            if (std::filesystem::create_directory(name)) {
                made = true;
                setenv("SNOWTREK_TEST_DIR", name.string().c_str(), 1);
                return new std::string(name.string());
            }
        }
        std::abort();
    }();
    static const pid_t owner = getpid();
    static const bool removedAtExit = [] {
        return std::atexit([] {
            // Files a dying child still holds open stay (Windows will not remove them).
            std::error_code ignored;
            if (made && getpid() == owner) std::filesystem::remove_all(dir, ignored);
        }) == 0;
    }();
    (void)removedAtExit;
    return dir;
}

// Writes w x h RGB565 pixels as a PNG that loads back to exactly those pixels.
inline std::string writePicture(const std::string& name, int w, int h,
                                const std::vector<uint16_t>& pixels) {
    const std::string path = tempDir() + "/" + name;
    if (!writePng565(path, w, h, pixels.data())) std::abort();
    return path;
}

// A picture filled by hand over pixels, which the caller keeps alive.
inline Image handImage(Screen* screen, uint16_t w, uint16_t h, std::vector<uint16_t>& pixels) {
    Image image;
    image.screen = screen;
    image.pixels = pixels.data();
    image.width = w;
    image.height = h;
    image.pixelCount = uint32_t(w) * h;
    image.right = w;
    image.bottom = h;
    return image;
}

// A copy of the test Screen whose pixels lie in the middle of a larger buffer, all
// zero: a drawing routine that writes a non-zero value anywhere it should not,
// on the screen or in the guard rows around it, leaves a trace that clean() finds.
struct GuardedScreen {
    static constexpr int guardRows = 16;
    std::vector<uint16_t> buffer;
    Screen screen;

    struct Pixel {
        int x, y;
        uint16_t value;
    };

    GuardedScreen() : buffer(size_t(320) * (240 + 2 * guardRows)), screen(testScreen()) {
        screen.pixels = buffer.data() + 320 * guardRows;
    }
    uint16_t& at(int x, int y) { return screen.pixels[rowOffset320[y] + x]; }
    bool clean() const {
        return std::all_of(buffer.begin(), buffer.end(), [](uint16_t v) { return v == 0; });
    }
    // Whatever the screen holds, nothing was written around it.
    bool guardsClean() const {
        const auto zero = [](uint16_t v) { return v == 0; };
        const size_t guard = size_t(320) * guardRows;
        return std::all_of(buffer.begin(), buffer.begin() + guard, zero) &&
               std::all_of(buffer.end() - guard, buffer.end(), zero);
    }
    // The first pixel where the screen differs from want (320 x 240), as
    // "x,y: drew a, expected b"; "" when they are alike.
    std::string firstDifference(const uint16_t* want) const {
        const uint16_t* drawn = screen.pixels;
        if (std::equal(drawn, drawn + 320 * 240, want)) return "";
        const int i = int(std::mismatch(drawn, drawn + 320 * 240, want).first - drawn);
        return std::to_string(i % 320) + "," + std::to_string(i / 320) + ": drew " + std::to_string(drawn[i]) +
               ", expected " + std::to_string(want[i]);
    }

    // True when exactly these pixels were written, with these values; clears
    // them again for the next draw.
    bool takeExactly(const std::vector<Pixel>& written) {
        bool same = true;
        for (const Pixel& p : written) same = same && at(p.x, p.y) == p.value;
        for (const Pixel& p : written) at(p.x, p.y) = 0;
        return same && clean();
    }

    // Draws at every 16-bit x with each of the fixed y, and at every 16-bit y
    // with each of the fixed x. expect(x, y, out) lists the pixels a draw there
    // writes; draws that write nothing are checked all together at the end.
    template <class Draw, class Expect>
    ::testing::AssertionResult sweep(const std::vector<uint16_t>& fixed, Draw draw, Expect expect) {
        std::vector<Pixel> written;
        for (int pass = 0; pass < 2; pass++)
            for (uint16_t f : fixed)
                for (int v = 0; v < 65536; v++) {
                    const uint16_t x = pass ? f : uint16_t(v), y = pass ? uint16_t(v) : f;
                    written.clear();
                    expect(x, y, written);
                    draw(x, y);
                    if (!written.empty() && !takeExactly(written))
                        return ::testing::AssertionFailure() << "wrong pixels after drawing at " << x << "," << y;
                }
        if (!clean()) return ::testing::AssertionFailure() << "a draw wholly off the screen wrote";
        return ::testing::AssertionSuccess();
    }
};

#ifndef _WIN32
struct ChildResult {
    int status;       // exit status, or -1 when the child did not exit by itself
    std::string out;  // everything it wrote to standard output
};

// Runs body in a forked child with its standard output captured. A body that
// returns ends the child with status 0.
inline ChildResult runChild(const std::function<void()>& body) {
    std::fflush(stdout);
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    const pid_t pid = fork();
    if (pid < 0) std::abort();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        body();
        std::fflush(stdout);
        _exit(0);
    }
    close(fds[1]);
    ChildResult result{-1, ""};
    char chunk[256];
    for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) result.out.append(chunk, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}
#endif

}  // namespace fixtures
