// The fuzzer's seed corpus and every input it ever crashed on, replayed through
// the same steps the fuzzer takes: read as the game's model and as a small one,
// and drawn when accepted. Under the sanitizer build this is the regression run.
#include "../tools/fuzz/ase_harness.h"
#include "fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Models {
    Mesh* shipped;  // the texture and view the others borrow
    Mesh* game;
    Mesh* small;
};

const Models& models() {
    static const Models m = [] {
        Mesh* shipped = new Mesh("data/gp2x.ase", "data/gp2xtex.png", &fixtures::testScreen(), 28, 52, 70);
        return Models{shipped, new Mesh(asefuzz::withCounts(*shipped, 28, 52, 70)),
                      new Mesh(asefuzz::withCounts(*shipped, 4, 4, 4))};
    }();
    return m;
}

std::vector<uint8_t> bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string exercise(Mesh* mesh, const std::vector<uint8_t>& text) {
    return asefuzz::exercise(*mesh, text.data(), text.size());
}

// What the small (4, 4, 4) model makes of each seed: "" is accepted and drawn.
const std::map<std::string, std::string> smallOutcomes = {
    {"small-tetrahedron.ase", ""},
    {"small-huge-numbers.ase", ""},  // saturated and NaN coordinates still draw in bounds
    {"small-unparsed-vertex.ase", ""},
    {"small-long-word.ase", ""},
    {"small-corner-past-the-end.ase", "face 3 corner B is vertex 4, expected below 4"},
    {"small-negative-texture-corner.ase", "texture face 3 corner C is texture vertex 65535, expected below 4"},
    {"small-missing-texture-face.ase", "3 texture face records, expected 4"},
    {"game-model.ase", "28 vertex records, expected 4"},
};

TEST(AseCorpus, SeedsAreAcceptedOrRefusedWithTheirReason) {
    for (const auto& [name, outcome] : smallOutcomes) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> text = bytes(fs::path("tests/fuzz/ase-corpus") / name);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(exercise(models().small, text), outcome);
        EXPECT_EQ(exercise(models().game, text).empty(), name == "game-model.ase");
    }
}

TEST(AseCorpus, EveryKeptInputReadsAndDrawsWithoutHarm) {
    int inputs = 0;
    for (const char* dir : {"tests/fuzz/ase-corpus", "tests/fuzz/ase-regressions"}) {
        if (!fs::exists(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir)) {
            SCOPED_TRACE(entry.path().string());
            const std::vector<uint8_t> text = bytes(entry.path());
            for (Mesh* m : {models().game, models().small})
                EXPECT_EQ(exercise(m, text).find('\n'), std::string::npos);
            inputs++;
        }
    }
    EXPECT_GE(inputs, int(smallOutcomes.size()));
}

}  // namespace
