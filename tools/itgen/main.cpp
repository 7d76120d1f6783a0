// itgen: writes the game's music module, measures one through libmikmod, or
// renders a stretch of it to a WAV file (for spectrograms).
#include "itfile.h"
#include "mikrender.h"
#include "report.h"
#include "song.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Printed to stdout for --help and to stderr through usage() when the arguments are wrong.
constexpr const char* kUsage =
    "usage: itgen OUTPUT.it              write the game's music module\n"
    "       itgen --analyse MODULE.it    render both sections through libmikmod and measure them\n"
    "       itgen --render MODULE.it POSITION SECONDS OUTPUT.wav\n"
    "                                    what libmikmod plays from a song position, as a WAV file\n"
    "       itgen --help                 this text\n";

int usage()
{
    std::fputs(kUsage, stderr);
    // Exit status 2 marks bad arguments; 1 is kept for failures to load, render or write.
    return 2;
}

bool writeFile(const char* path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path, "wb");
    // The && skips fwrite when fopen failed, so `written` is true only for an open file that took
    // every byte.
    bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // A failing fclose can still lose buffered bytes, so it also counts as a failed write; the
    // file is closed whether or not the write succeeded.
    if (f && std::fclose(f) != 0) written = false;
    if (!written) std::fprintf(stderr, "itgen: cannot write %s: %s\n", path, std::strerror(errno));
    return written;
}

int writeModule(const char* path)
{
    const std::vector<uint8_t> bytes = writeIt(buildSong());
    if (!writeFile(path, bytes)) return 1;
    std::printf("%s: %zu bytes\n", path, bytes.size());
    // The position range is inclusive: a section starting at 4 with 3 positions prints "4-6".
    for (const SectionTiming& t : {playTiming(), titleTiming()})
        std::printf("  %-8s positions %d-%d, %d rows at speed %d tempo %d: %.1f s before it loops, then %.1f s a time "
                    "round\n", t.name, t.firstPosition, t.firstPosition + t.positions - 1, t.rows, t.speed, t.tempo,
                    t.seconds(), t.loopSeconds());
    return 0;
}

template <typename T>
bool parse(std::string_view text, T& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "12x" and "" both fail rather than parsing a prefix.
    return error == std::errc() && end == text.data() + text.size();
}

// The rendering as a 16-bit PCM WAV file.
int renderToWav(const char* module, const char* position, const char* seconds, const char* wav)
{
    int pos = 0;
    double length = 0;
    // The condition is written negated so that a NaN, which from_chars can produce for a double,
    // fails both comparisons and is rejected.
    if (!parse(position, pos) || pos < 0 || pos > 255 || !parse(seconds, length) || !(length > 0 && length <= 600)) {
        std::fprintf(stderr, "itgen: --render wants a song position 0-255 and 0-600 seconds\n");
        return 2;
    }
    mikrender::Rendering r;
    const std::string error = mikrender::render(module, pos, length, r);
    if (!error.empty()) {
        std::fprintf(stderr, "itgen: %s: %s\n", module, error.c_str());
        return 1;
    }
    // Appends little-endian values: u32(0x12345678) pushes 78 56 34 12, low half first.
    struct Le {
        std::vector<uint8_t>& b;
        void u16(uint32_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); }
        void u32(uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); }
        void tag(const char* t) { b.insert(b.end(), t, t + 4); }
    };
    std::vector<uint8_t> bytes;
    Le f{bytes};
    // blockAlign is the bytes per frame, e.g. 4 for stereo 16-bit.
    const uint32_t data = uint32_t(r.pcm.size() * 2), blockAlign = uint32_t(2 * r.channels);
    // The RIFF size is 36 + data: "WAVE" (4), the fmt chunk with its header (8 + 16) and the data
    // chunk header (8).
    f.tag("RIFF"); f.u32(36 + data); f.tag("WAVE");
    f.tag("fmt "); f.u32(16); f.u16(1); f.u16(uint32_t(r.channels)); f.u32(uint32_t(r.rate));
    // The byte rate is rate × blockAlign, e.g. 44100 × 4 = 176400.
    f.u32(uint32_t(r.rate) * blockAlign); f.u16(blockAlign); f.u16(16);
    f.tag("data"); f.u32(data);
    // The cast to uint16_t keeps the two's-complement bits of negative samples.
    for (int16_t v : r.pcm) f.u16(uint16_t(v));
    return writeFile(wav, bytes) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (first == "--help" || first == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (first == "--analyse") return argc == 3 ? analyse(argv[2]) : usage();
    if (first == "--render") return argc == 6 ? renderToWav(argv[2], argv[3], argv[4], argv[5]) : usage();
    // Any other leading dash is refused, so a mistyped option is never taken as the output path.
    if (first.starts_with('-')) {
        std::fprintf(stderr, "itgen: unknown option %s\n", argv[1]);
        return usage();
    }
    return argc == 2 ? writeModule(argv[1]) : usage();
}
