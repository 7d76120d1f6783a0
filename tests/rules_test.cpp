// The rules version names what a tick does. The golden script's play, taken
// slot by slot as the state columns of its record line and the hash of the
// whole world (never the frame), has one fingerprint per rules version in
// tests/golden/rules.txt: play that moves without a bump, and a bump without
// a move, both fail here with what to do.
#include "fake_platform.h"
#include "game/rules.h"
#include "game/statehash.h"
#include "script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

const std::string sourceDir = SNOWTREK_SOURCE_DIR;
const std::string fingerprintFile = "tests/golden/rules.txt";

// FNV-1a over 64 bits, as lower-case hex.
struct Fingerprint {
    uint64_t h = 1469598103934665603ull;
    void add(const std::string& text) {
        for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    }
    std::string hex() const {
        char out[17];
        std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
        return out;
    }
};

std::string goldenPlayFingerprint() {
    startHeadlessGame();
    joystick = fakeJoystick();
    std::vector<ScriptEvent> events;
    EXPECT_TRUE(parseScript((sourceDir + "/tests/golden/replay.script").c_str(), events));
    Session game;
    Fingerprint print;
    playScript(events, game, *screen, [&](const Slot& s) {
        // The record line without its second word, the frame's hash: art may change, play may not.
        std::istringstream words(s.line);
        std::string word, state;
        for (int i = 0; words >> word; i++)
            if (i != 1) state += word + " ";
        print.add(state + std::to_string(stateHash(game)) + "\n");
    });
    return print.hex();
}

// "<rules version> <fingerprint>" lines, and comments after #.
std::map<int, std::string> recordedFingerprints() {
    std::ifstream in(sourceDir + "/" + fingerprintFile);
    std::map<int, std::string> prints;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        int version;
        std::string print;
        if (line.empty() || line[0] == '#' || !(words >> version >> print)) continue;
        prints[version] = print;
    }
    return prints;
}

TEST(Rules, TheGoldenPlayHasThisRulesVersionsFingerprint) {
    const std::string played = goldenPlayFingerprint();
    const std::map<int, std::string> recorded = recordedFingerprints();
    const std::string line = std::to_string(rulesVersion) + " " + played;
    for (const auto& [version, print] : recorded)
        if (version != rulesVersion && print == played)
            FAIL() << "rules " << rulesVersion << " play exactly as rules " << version
                   << " did: bump rulesVersion only when what a tick does changes";
    const auto mine = recorded.find(rulesVersion);
    if (mine == recorded.end())
        FAIL() << fingerprintFile << " has no fingerprint for rules " << rulesVersion << ": add the line '" << line
               << "' once the golden record shows the play you meant";
    EXPECT_EQ(mine->second, played)
        << "what a tick does has changed under rules " << rulesVersion
        << ": bump rulesVersion in src/game/rules.h and add '" << rulesVersion + 1 << " " << played << "' to "
        << fingerprintFile << " (kept runs of rules " << rulesVersion << " then stop playing on this build)";
}

}  // namespace
