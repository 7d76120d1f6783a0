// itgen: writes the game's music module, or measures one through libmikmod.
//   itgen OUTPUT.it              write data/snowtrek.it (or a copy to compare)
//   itgen --analyse MODULE.it    render both sections and print a level table
#include "itfile.h"
#include "mikrender.h"
#include "song.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int writeModule(const char* path)
{
    const std::vector<uint8_t> bytes = writeIt(buildSong());
    FILE* f = std::fopen(path, "wb");
    bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f && std::fclose(f) != 0) written = false;
    if (!written) {
        std::fprintf(stderr, "itgen: cannot write %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    std::printf("%s: %zu bytes\n", path, bytes.size());
    for (const SectionTiming& t : {playTiming(), titleTiming()})
        std::printf("  %-8s positions %d-%d, %d rows at speed %d tempo %d: %.1f s before it loops\n", t.name,
                    t.firstPosition, t.firstPosition + t.positions - 1, t.rows, t.speed, t.tempo, t.seconds());
    return 0;
}

// One rendering per section, a little past its loop; the levels cover the
// first pass up to the buffer in which it jumped back.
int analyse(const char* path)
{
    const SectionTiming sections[] = {playTiming(), titleTiming()};
    mikrender::Rendering renderings[2];
    for (int i = 0; i < 2; ++i) {
        const std::string error =
            mikrender::render(path, sections[i].firstPosition, sections[i].seconds() + 2.0, renderings[i]);
        if (!error.empty()) {
            std::fprintf(stderr, "itgen: %s: %s\n", path, error.c_str());
            return 1;
        }
    }
    std::printf("| section | positions | peak | RMS | full-scale samples | loops after (measured) | loops after (score) |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (int i = 0; i < 2; ++i) {
        const SectionTiming& t = sections[i];
        const mikrender::Rendering& r = renderings[i];
        const size_t end = r.loopFrame < 0 ? r.pcm.size() : size_t(r.loopFrame) * r.channels;
        const mikrender::Levels l = mikrender::levels(r.pcm, 0, end);
        std::printf("| %s | %d-%d | %d (%.1f dBFS) | %.0f (%.1f dBFS) | %ld | %.1f s (±%.1f) | %.1f s |\n", t.name,
                    r.lowestPosition, r.highestPosition, l.peak, mikrender::dbfs(l.peak), l.rms,
                    mikrender::dbfs(l.rms), l.clipped, r.loopSeconds(), 0.5 * r.framesPerUpdate / r.rate,
                    t.seconds());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && argv[1][0] != '-') return writeModule(argv[1]);
    if (argc == 3 && std::strcmp(argv[1], "--analyse") == 0) return analyse(argv[2]);
    std::fprintf(stderr,
                 "usage: itgen OUTPUT.it            write the game's music module\n"
                 "       itgen --analyse MODULE.it  render both sections through libmikmod, print levels\n");
    return 2;
}
