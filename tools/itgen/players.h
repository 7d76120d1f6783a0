// The module in the two other players, with nothing in common with
// libmikmod: libopenmpt's openmpt123 and xmp, each run on a copy of the file
// in a scratch folder of its own and read back from the WAV file it writes
// there, 16-bit at 44100 Hz without dither. They play a section as a
// subsong (the order of the song positions it starts at). Header-only, shared
// by `itgen --analyse` and the music tests.
#pragma once

#include "mikrender.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace players {

struct OtherPlayer {
    const char* library;
    const char* program;
    const char* render;   // the arguments before the subsong's number
    const char* wav;      // what it writes beside the module

    bool installed() const
    {
        return std::system(("command -v " + std::string(program) + " >/dev/null").c_str()) == 0;
    }
};

inline const OtherPlayer kOpenMpt = {
    "libopenmpt", "openmpt123",
    "--quiet --render --force --samplerate 44100 --no-float --dither 0 --subsong ", "snowtrek.it.wav"};
inline const OtherPlayer kXmp = {
    "xmp", "xmp", "--norc --nocmd --quiet --driver wav --output-file snowtrek.wav --frequency 44100 --sequence ",
    "snowtrek.wav"};

// Where the channel volumes sit in the header: a channel at 0 is silent in
// both players (libmikmod ignores them, so its own renderings mute instead).
constexpr size_t kChannelVolumes = 0x80;

inline std::vector<char> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One player in a scratch folder of its own, removed with it.
struct Scratch {
    const OtherPlayer& player;
    std::filesystem::path dir;

    explicit Scratch(const OtherPlayer& p)
        : player(p),
          dir(std::filesystem::temp_directory_path() /
              ("snowtrek-" + std::string(p.program) + "-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(dir);
    }
    ~Scratch() { std::filesystem::remove_all(dir); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    std::string output(const char* file) const
    {
        std::ifstream f(dir / file);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
    // Runs the player with `arguments` on `module`, within two minutes; "" or
    // what it said on failing.
    std::string run(const std::string& arguments, const std::vector<char>& module) const
    {
        std::ofstream(dir / "snowtrek.it", std::ios::binary).write(module.data(), std::streamsize(module.size()));
        const std::string command = "cd '" + dir.string() + "' && timeout 120 " + player.program + " " + arguments +
                                    " snowtrek.it >out.txt 2>&1";
        return std::system(command.c_str()) == 0 ? "" : std::string(player.program) + " failed: " + output("out.txt");
    }
    // One subsong of `module`; a player that says anything while rendering fails.
    std::string render(int subsong, mikrender::Rendering& out, const std::vector<char>& module) const
    {
        std::filesystem::remove(dir / player.wav);
        const std::string error = run(player.render + std::to_string(subsong), module);
        if (!error.empty()) return error;
        const std::string said = output("out.txt");
        if (said.find_first_not_of(" \n") != std::string::npos) return std::string(player.program) + " said: " + said;
        return mikrender::detail::readWav((dir / player.wav).string(), out);
    }
    // The same with only the channels whose bits are set in `heard` sounding.
    std::string render(int subsong, mikrender::Rendering& out, std::vector<char> module, uint64_t heard) const
    {
        if (module.size() < kChannelVolumes + 64) return "not a module";
        for (int ch = 0; ch < 64; ++ch)
            if (!(heard >> ch & 1)) module[kChannelVolumes + ch] = 0;
        return render(subsong, out, module);
    }
};

} // namespace players
