// Renders the game's module through libmikmod's WAV disk writer: the same
// loader, player and software mixer the game uses, so the numbers the tests
// and `itgen --analyse` report are what the player hears. Header-only, so the
// tests can share it without a library of its own.
#pragma once

#include <mikmod.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace mikrender {

// The disk writer mixes this many bytes per MikMod_Update; render() checks
// the file it wrote against it, so a different libmikmod cannot skew timings.
constexpr long kWavUpdateBytes = 32768;

struct Rendering {
    std::vector<int16_t> pcm;     // interleaved 16-bit frames
    int channels = 0;
    int rate = 0;
    int positions = 0;            // the module's song length (numpos)
    int moduleChannels = 0;       // channels its patterns use (numchn)
    int lowestPosition = 0;       // song positions seen while rendering
    int highestPosition = 0;
    long loopFrame = -1;          // first frame of the buffer in which the song
                                  // jumped backwards; -1 if it never did
    long framesPerUpdate = 0;

    size_t frames() const { return channels ? pcm.size() / channels : 0; }
    // The jump falls somewhere inside that buffer: report its middle.
    double loopSeconds() const { return loopFrame < 0 ? -1.0 : (loopFrame + framesPerUpdate / 2.0) / rate; }
};

struct Levels {
    int peak = 0;                 // largest magnitude
    double rms = 0;
    long clipped = 0;             // samples at full scale
};

inline Levels levels(const std::vector<int16_t>& pcm, size_t begin, size_t end)
{
    Levels l;
    double sum = 0;
    for (size_t i = begin; i < end; ++i) {
        const int v = pcm[i];
        l.peak = std::max(l.peak, std::abs(v));
        sum += double(v) * v;
        if (v >= 32767 || v <= -32768) ++l.clipped;
    }
    if (end > begin) l.rms = std::sqrt(sum / double(end - begin));
    return l;
}

inline double dbfs(double level) { return level > 0 ? 20.0 * std::log10(level / 32768.0) : -999.0; }

namespace detail {

inline uint32_t le32(const std::vector<char>& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
           uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

inline std::string readWav(const std::string& path, Rendering& out)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::string(b.data(), 4) != "RIFF" || std::string(b.data() + 8, 4) != "WAVE")
        return "the disk writer's output is not a WAV file";
    int bits = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.data() + at, 4);
        const uint32_t size = le32(b, at + 4);
        const size_t body = at + 8;
        if (body + size > b.size()) return "truncated WAV chunk " + id;
        if (id == "fmt " && size >= 16) {
            out.channels = uint8_t(b[body + 2]) | uint8_t(b[body + 3]) << 8;
            out.rate = int(le32(b, body + 4));
            bits = uint8_t(b[body + 14]) | uint8_t(b[body + 15]) << 8;
        } else if (id == "data") {
            if (bits != 16 || out.channels < 1) return "expected 16-bit PCM from the disk writer";
            out.pcm.resize(size / 2);
            for (size_t i = 0; i < out.pcm.size(); ++i)
                out.pcm[i] = int16_t(uint8_t(b[body + 2 * i]) | uint8_t(b[body + 2 * i + 1]) << 8);
            return "";
        }
        at = body + size + (size & 1);
    }
    return "no data chunk in the disk writer's output";
}

} // namespace detail

// libmikmod started the way the game starts it (software mixing, the
// library's default mixer settings), writing to a WAV file through its disk
// writer instead of a sound card.
struct Player {
    MODULE* module = nullptr;
    std::string wav;

    // Returns "" on success, otherwise what went wrong.
    std::string open(const std::string& path)
    {
        static bool registered = false;
        if (!registered) {
            MikMod_RegisterDriver(&drv_wav);
            MikMod_RegisterAllLoaders();
            registered = true;
        }
        wav = (std::filesystem::temp_directory_path() /
               ("snowtrek-music-" + std::to_string(getpid()) + ".wav")).string();
        md_mode |= DMODE_SOFT_MUSIC;
        // Parameters only reach a driver chosen by number: autodetection drops them.
        md_device = UWORD(MikMod_DriverFromAlias("wav"));
        if (MikMod_Init(("file=" + wav).c_str()))
            return std::string("MikMod_Init: ") + MikMod_strerror(MikMod_errno);
        module = Player_Load(path.c_str(), 64, 0);
        if (!module) {
            const std::string why = MikMod_strerror(MikMod_errno);
            MikMod_Exit();
            std::remove(wav.c_str());
            return "Player_Load: " + why;
        }
        return "";
    }

    // Stops, frees and shuts down; the WAV file stays for the caller.
    void close()
    {
        Player_Stop();
        Player_Free(module);
        module = nullptr;
        MikMod_Exit();
    }
};

// Renders at least `seconds` of `module` from song `position`, started the
// way the game starts it: loop on, Player_Start, Player_SetPosition. Only the
// channels whose bits are set in `heard` sound; the others are muted, their
// commands still steer the song. Returns "" on success, otherwise what went wrong.
inline std::string render(const std::string& module, int position, double seconds, Rendering& out,
                          uint64_t heard = ~uint64_t(0))
{
    out = Rendering{};
    Player player;
    if (std::string error = player.open(module); !error.empty()) return error;
    MODULE* m = player.module;
    out.positions = m->numpos;
    out.moduleChannels = m->numchn;
    m->loop = 1;
    Player_Start(m);
    Player_SetPosition(UWORD(position));
    for (int ch = 0; ch < m->numchn; ++ch)
        if (!(heard >> ch & 1)) Player_Mute(ch);

    const long bytesPerFrame = ((md_mode & DMODE_STEREO) ? 2 : 1) * ((md_mode & DMODE_16BITS) ? 2 : 1);
    out.framesPerUpdate = kWavUpdateBytes / bytesPerFrame;
    const long updates = long(std::ceil(seconds * md_mixfreq / out.framesPerUpdate));
    int last = m->sngpos;
    out.lowestPosition = out.highestPosition = last;
    for (long u = 0; u < updates; ++u) {
        MikMod_Update();
        const int pos = m->sngpos;
        if (pos < last && out.loopFrame < 0) out.loopFrame = u * out.framesPerUpdate;
        last = pos;
        out.lowestPosition = std::min(out.lowestPosition, pos);
        out.highestPosition = std::max(out.highestPosition, pos);
    }
    player.close();

    std::string error = detail::readWav(player.wav, out);
    std::remove(player.wav.c_str());
    if (error.empty() && long(out.frames()) != updates * out.framesPerUpdate)
        error = "the disk writer wrote " + std::to_string(out.frames()) + " frames, expected " +
                std::to_string(updates * out.framesPerUpdate);
    return error;
}

} // namespace mikrender
