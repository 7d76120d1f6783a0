// The module's 16-bit samples are packed (IT 2.15 compression). The players
// must read back exactly what was packed: a module of every sound the song
// uses, and of data made to reach every width and every kind of width change
// of the scheme, written once packed and once plain, plays sample for sample
// the same in libmikmod (the game's player) and in libopenmpt.
#include "../tools/itgen/mikrender.h"
#include "itfile.h"
#include "synth.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr int kRowsPerSound = 8;   // 0.96 s at speed 6, tempo 125

// Samples from second differences, summed twice with 16-bit wrap-around, as
// the players undo the packing.
std::vector<int16_t> fromSecondDifferences(const std::vector<int32_t>& d2)
{
    std::vector<int16_t> pcm;
    int16_t value = 0, delta = 0;
    for (int32_t d : d2) {
        delta = int16_t(delta + d);
        value = int16_t(value + delta);
        pcm.push_back(value);
    }
    return pcm;
}

// Second differences at and around the edges of every width: the values each
// width cannot hold (they are its change codes), the largest it can, runs
// short and long so the packer moves between every pair of widths, and the
// extremes of 16 bits. Longer than one block of 16384 samples.
std::vector<int16_t> widthEdges()
{
    std::vector<int32_t> d2;
    while (d2.size() < 40000)
        for (int width = 1; width <= 16; ++width) {
            const int32_t half = 1 << (width - 1);
            for (int run : {1, 3, 12})
                for (int32_t v : {half - 9, half - 8, half - 1, -half, -half + 1, -half + 7, -half + 8, 0, 1, -1,
                                  32767, -32768})
                    for (int i = 0; i < run; ++i) d2.push_back(v);
        }
    return fromSecondDifferences(d2);
}

std::vector<int16_t> noise(size_t count)
{
    std::vector<int16_t> pcm(count);
    uint32_t state = 0x2545F491u;
    for (int16_t& v : pcm) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        v = int16_t(state >> 16);
    }
    return pcm;
}

// Each sound once at C-5, one after the other on the first channel.
Module everySound(Storage storage)
{
    Module m;
    m.name = "packing";
    for (uint8_t& pan : m.channelPan) pan = 32;
    m.samples = makeSamples();
    m.samples.emplace_back("silence", std::vector<int16_t>(20000), 44100);
    m.samples.emplace_back("noise", noise(17000), 44100);
    m.samples.emplace_back("width edges", widthEdges(), 44100);
    Pattern p(int(m.samples.size()) * kRowsPerSound);
    for (size_t i = 0; i < m.samples.size(); ++i) {
        if (m.samples[i].storage != Storage::kBytes) m.samples[i].storage = storage;
        Cell& c = p.at(int(i) * kRowsPerSound, 0);
        c.note = 60;
        c.instrument = uint8_t(i + 1);
        c.volume = 16;   // the noise at full scale stays clear of clipping
    }
    m.orders.push_back(0);
    m.patterns.push_back(std::move(p));
    return m;
}

std::string slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class MusicPacking : public ::testing::Test {
protected:
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("snowtrek-packing-" + std::to_string(getpid()));
    std::filesystem::path packed = dir / "packed.it", plain = dir / "plain.it";
    double seconds = 0;

    void SetUp() override
    {
        std::filesystem::create_directories(dir);
        const Module m = everySound(Storage::kPacked);
        seconds = (m.patterns[0].rows + kRowsPerSound) * 6 * 2.5 / 125;
        for (const auto& [path, storage] : {std::pair{packed, Storage::kPacked}, std::pair{plain, Storage::kPlain}}) {
            const std::vector<uint8_t> bytes = writeIt(everySound(storage));
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

} // namespace

TEST_F(MusicPacking, PackedSamplesPlayAsThePlainOnesInLibmikmod)
{
    ASSERT_LT(std::filesystem::file_size(packed), std::filesystem::file_size(plain) * 3 / 4);
    mikrender::Rendering a, b;
    ASSERT_EQ(mikrender::render(packed.string(), 0, seconds, a), "");
    ASSERT_EQ(mikrender::render(plain.string(), 0, seconds, b), "");
    ASSERT_EQ(a.pcm.size(), b.pcm.size());
    EXPECT_GT(mikrender::levels(b.pcm, 0, b.pcm.size()).rms, 100.0) << "nothing was heard";
    size_t differ = 0;
    while (differ < a.pcm.size() && a.pcm[differ] == b.pcm[differ]) ++differ;
    EXPECT_EQ(differ, a.pcm.size()) << "first difference at " << double(differ / 2) / a.rate << " s";
}

TEST_F(MusicPacking, PackedSamplesPlayAsThePlainOnesInLibopenmpt)
{
    ASSERT_EQ(std::system("command -v openmpt123 >/dev/null"), 0) << "openmpt123 is missing: run scripts/deps.sh";
    for (const std::filesystem::path& module : {packed, plain}) {
        // No dither: it would make two renderings of one file differ.
        const std::string render = "openmpt123 --quiet --render --force --dither 0 --samplerate 44100 --no-float '" +
                                   module.string() + "' >'" + module.string() + ".log' 2>&1";
        ASSERT_EQ(std::system(render.c_str()), 0) << slurp(module.string() + ".log");
        EXPECT_EQ(slurp(module.string() + ".log"), "");
    }
    const std::string a = slurp(packed.string() + ".wav"), b = slurp(plain.string() + ".wav");
    EXPECT_GT(b.size(), size_t(seconds * 44100 * 4 * 0.9));
    EXPECT_TRUE(a == b) << "libopenmpt reads the packed samples differently";
}
