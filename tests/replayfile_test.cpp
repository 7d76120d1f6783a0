// The replay file: a run written and read back is the same run, and every kind of
// damaged, hostile or foreign file is refused with one line that names what is
// wrong. The hostile bodies are built here from the layout in docs/replay.md, so
// the documented bytes are checked too.
#include "replay/file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "../tools/fuzz/replay_harness.h"
#include "buildidentity.h"
#include "fixtures.h"

namespace {

using replayfuzz::putLe;
using replayfuzz::reseal;

// A run of 130 ticks that starts after an earlier game: a miss still showing,
// steering in runs, a pause and a focus loss on the way.
Replay sampleRun() {
    Replay r;
    r.gameVersion = buildGameVersion;
    r.dataHash = buildDataHash;
    r.date = 1797517920;
    r.day = 20804;
    r.start.tick = 4000;
    // Integer division makes this 33 + 200 = 233 draws, a count the reader accepts for a start at
    // tick 4000; one fewer, 232, is refused in StatesNoGameReachesAreRefused.
    r.start.draws = 4000 / 120 + 5 * 40;
    // The skier sits one pixel off the stand, at 120 against 121, and the reader accepts this
    // pair; moving playerX to 119 is refused as a pull the slope never gives.
    r.start.carried.playerX = 120;
    r.start.standX = 121;
    // The field is unsigned, so -5000 is stored as its wrapped bit pattern, and the round trip
    // checks that the pattern comes back unchanged.
    r.start.carried.handAngle = uint32_t(-5000);
    r.start.carried.handSpeed = 20;
    r.start.carried.messageIndex = 2;
    r.start.carried.missedTimer = 7;
    r.start.carried.missedX = -12;
    r.start.carried.missedY = 180;
    r.start.carried.gotItX = 150;
    r.start.carried.gotItY = 160;
    r.start.hash = 0xC0FFEE01;
    // 130 entries, one per tick: ticks 0 to 39 hold 0, tick 40 holds 1, ticks 41 to 89 hold -1 and
    // ticks 90 to 129 hold 1, so the encoder meets runs of several lengths.
    for (int t = 0; t < 130; t++) r.steer.push_back(int8_t(t < 40 ? 0 : t < 41 ? 1 : t < 90 ? -1 : 1));
    // Events are in tick order, and two can share a tick; the last one falls on tick 130, the
    // run's length.
    r.events = {{0, RunEvent::pauseKey},
                {0, RunEvent::pauseKey},
                {60, RunEvent::focusLost},
                {60, RunEvent::pauseKey},
                {130, RunEvent::pauseKey}};
    // One hash for the start plus one for each whole checkpointTicks interval. The values are
    // arbitrary, and the round trip still passes, so reading checks only how many hashes there
    // are, not what they hold.
    for (uint32_t i = 0; i <= r.ticks() / Replay::checkpointTicks; i++) r.checkpoints.push_back(0x1000 * i + 7);
    r.score = 1200;
    r.misses = 5;
    r.ending = Replay::gameOver;
    return r;
}

// Returns the reader's refusal line, or an empty string when the bytes are read into r.
std::string readBack(const std::vector<uint8_t>& bytes, Replay& r) { return readReplay(bytes.data(), bytes.size(), r); }

// For cases that care only about the reason; the decoded run is thrown away.
std::string refusal(const std::vector<uint8_t>& bytes) {
    Replay r;
    return readBack(bytes, r);
}

// The harness adds the header and checksum around a raw body, so a hostile body gets past the
// container checks and is judged on its contents.
std::vector<uint8_t> fileAround(const std::vector<uint8_t>& body) {
    return replayfuzz::sealed(body.data(), body.size());
}

// The sample's body with its inputs replaced by `inputs` and `hashes` state hashes.
std::vector<uint8_t> bodyWith(uint32_t ticks, const std::vector<uint8_t>& inputs, size_t hashes) {
    // Fields this function does not set stay zero. Offset 0 takes the start tick, 4 the draw count
    // (8 bytes), 43 the tick count, 55 the ending and 56 the byte length of the inputs that
    // follow. After the inputs come 4 zero bytes per state hash.
    std::vector<uint8_t> body(60);
    putLe(body, 0, 4000, 4);
    putLe(body, 4, 4000 / 120, 8);
    putLe(body, 12, 200, 2);
    putLe(body, 14, 200, 2);
    putLe(body, 20, 30, 2);
    putLe(body, 43, ticks, 4);
    body[55] = Replay::quit;
    // This length is how the reader finds the end of the inputs; the "inputs past the body" case
    // sets it beyond the bytes that are there.
    putLe(body, 56, inputs.size(), 4);
    body.insert(body.end(), inputs.begin(), inputs.end());
    body.resize(body.size() + 4 * hashes);
    return body;
}

TEST(ReplayFile, WrittenAndReadBackIsTheSameRun) {
    // The second run has no ticks. A run of 0 ticks needs 0 / checkpointTicks + 1 = 1 checkpoint,
    // so it carries exactly one, and its only event sits on tick 0.
    for (const Replay& run : {sampleRun(), [] {
                                  Replay quitAtOnce = sampleRun();
                                  quitAtOnce.steer.clear();
                                  quitAtOnce.events = {{0, RunEvent::focusLost}};
                                  quitAtOnce.checkpoints = {42};
                                  // The chained assignment zeroes both the score and the misses.
                                  quitAtOnce.score = quitAtOnce.misses = 0;
                                  quitAtOnce.ending = Replay::quit;
                                  return quitAtOnce;
                              }()}) {
        const std::vector<uint8_t> bytes = writeReplay(run);
        Replay r;
        ASSERT_EQ(readBack(bytes, r), "");
        EXPECT_EQ(r.gameVersion, run.gameVersion);
        EXPECT_EQ(r.dataHash, run.dataHash);
        // sampleRun never sets tickMs or rules, yet both come back as the values the header holds:
        // 50 here, and rulesVersion below.
        EXPECT_EQ(r.tickMs, 50);
        EXPECT_EQ(r.date, run.date);
        EXPECT_EQ(r.start.draws, run.start.draws);
        EXPECT_EQ(r.start.carried.handAngle, run.start.carried.handAngle);
        EXPECT_EQ(r.start.carried.missedX, run.start.carried.missedX);
        EXPECT_EQ(r.start.standX, run.start.standX);
        EXPECT_EQ(r.start.hash, run.start.hash);
        EXPECT_EQ(r.steer, run.steer);
        ASSERT_EQ(r.events.size(), run.events.size());
        for (size_t i = 0; i < r.events.size(); i++) {
            EXPECT_EQ(r.events[i].tick, run.events[i].tick) << i;
            EXPECT_EQ(r.events[i].kind, run.events[i].kind) << i;
        }
        EXPECT_EQ(r.checkpoints, run.checkpoints);
        EXPECT_EQ(r.score, run.score);
        EXPECT_EQ(r.misses, run.misses);
        EXPECT_EQ(r.ending, run.ending);
        EXPECT_EQ(r.rules, rulesVersion);
        EXPECT_EQ(r.day, run.day);
    }
}

TEST(ReplayFile, HeaderBytesAreAsDocumented) {
    const std::vector<uint8_t> bytes = writeReplay(sampleRun());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), std::string("SNOWRUN\x1A"));
    // Reads `width` bytes at `at` as a little-endian number, byte i adding bits 8*i and up, so the
    // test checks the documented layout without using the reader.
    auto le = [&](size_t at, int width) {
        uint64_t v = 0;
        for (int i = 0; i < width; i++) v |= uint64_t(bytes[at + i]) << (8 * i);
        return v;
    };
    EXPECT_EQ(le(8, 2), 2u) << "format version";
    EXPECT_EQ(le(10, 2), rulesVersion);
    // The game version is read as C text from offset 12, so it relies on a zero byte before the
    // data hash that starts at 28.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[12])), buildGameVersion);
    EXPECT_TRUE(std::equal(buildDataHash.begin(), buildDataHash.end(), bytes.begin() + 28));
    EXPECT_EQ(le(36, 2), 50u);
    EXPECT_EQ(le(38, 8), 1797517920u);
    EXPECT_EQ(le(46, 4), 20804u) << "the day of a day's run";
    // A 58-byte header, then the stored body whose length is the 4 bytes at offset 54, then 4
    // checksum bytes. Even one trailing byte more is refused in the damaged-file cases.
    EXPECT_EQ(bytes.size(), 58 + le(54, 4) + 4);
}

// Ten minutes of lively steering (a change every half second on average) stays small.
TEST(ReplayFile, TenMinutesOfPlayFitIn8KB) {
    Replay r = sampleRun();
    r.steer.clear();
    uint32_t seed = 12345;
    int8_t direction = 0;
    // 10 minutes × 60 seconds × 20 ticks per second gives 12000 ticks.
    for (int t = 0; t < 10 * 60 * 20; t++) {
        // A fixed-seed linear congruential step, so every run of the test steers the same way and
        // the recorded size is repeatable.
        seed = seed * 1103515245 + 12345;
        // On about 1 tick in 10, which is every half second at 20 ticks a second, a new direction
        // of -1, 0 or 1 is picked. It may equal the old one.
        if ((seed >> 16) % 10 == 0) direction = int8_t(int((seed >> 8) % 3) - 1);
        r.steer.push_back(direction);
    }
    r.checkpoints.clear();
    // Multiplying by 2654435761 wraps modulo 2^32 and spreads the hashes, so they do not compress
    // and the size bound counts them at full cost.
    for (uint32_t i = 0; i <= r.ticks() / Replay::checkpointTicks; i++) r.checkpoints.push_back(i * 2654435761u);
    r.score = 9000;
    const std::vector<uint8_t> bytes = writeReplay(r);
    EXPECT_LE(bytes.size(), 8192u);
    RecordProperty("bytes", int(bytes.size()));  // docs/replay.md quotes it
    Replay back;
    EXPECT_EQ(readBack(bytes, back), "");
    EXPECT_EQ(back.steer, r.steer);
}

// Damage to the container: each case changes the sample's bytes.
TEST(ReplayFile, DamagedFilesAreRefusedWithTheirReason) {
    // Header edits are followed by reseal, which recomputes the checksum so that each edit reaches
    // its own check. Flipped bits are left unsealed and must fail the checksum, whether they fall
    // in the body, the date or the checksum itself.
    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* reason;
    } cases[] = {
        {"empty", [](auto& b) { b.clear(); }, "not a SNOWTREK replay"},
        {"another file", [](auto& b) { b[0] = 'P'; }, "not a SNOWTREK replay"},
        {"only the magic", [](auto& b) { b.resize(8); }, "cut short in its header"},
        {"half a header", [](auto& b) { b.resize(40); }, "cut short in its header"},
        {"cut in the body", [](auto& b) { b.resize(b.size() - 10); }, "cut short"},
        {"a byte too many", [](auto& b) { b.push_back(0); }, "more bytes than its header says"},
        {"over 1 MiB", [](auto& b) { b.resize((1 << 20) + 1); }, "larger than any replay (over 1 MiB)"},
        {"a newer format", [](auto& b) { b[8] = 3, reseal(b); }, "replay format 3, this game reads formats 1 to 2"},
        {"format 0", [](auto& b) { b[8] = 0, reseal(b); }, "replay format 0, this game reads formats 1 to 2"},
        {"other rules", [](auto& b) { b[10] = 2, reseal(b); }, "recorded under rules 2, this game plays rules 1"},
        {"rules 0", [](auto& b) { b[10] = 0, reseal(b); }, "recorded under rules 0, this game plays rules 1"},
        {"another tick length", [](auto& b) { b[36] = 40, reseal(b); }, "a tick of 40 ms under rules 1"},
        {"a flipped bit in the body", [](auto& b) { b[60] ^= 4; }, "damaged: its checksum does not match"},
        {"a flipped bit in the date", [](auto& b) { b[38] ^= 1; }, "damaged: its checksum does not match"},
        {"a flipped bit in the checksum", [](auto& b) { b.back() ^= 0x80; }, "damaged: its checksum does not match"},
        {"a body of 4 GB", [](auto& b) { putLe(b, 50, 0xFFFFFFFF, 4), reseal(b); },
         "a body size (4294967295) no replay has"},
        {"a body larger than said", [](auto& b) { putLe(b, 50, 70, 4), reseal(b); },
         "damaged: its body does not decompress"},
        {"a body smaller than said", [](auto& b) { putLe(b, 50, 5000, 4), reseal(b); },
         "damaged: its body does not decompress"},
        {"garbage for a body", [](auto& b) { std::fill(b.begin() + 58, b.end() - 4, 0x55), reseal(b); },
         "damaged: its body does not decompress"},
        {"a version that is not one", [](auto& b) { b[12] = 'x', reseal(b); }, "a game version that is not one"},
    };
    for (const auto& c : cases) {
        // Each case damages a fresh copy of the bytes, so one case's damage never carries into the
        // next.
        std::vector<uint8_t> bytes = writeReplay(sampleRun());
        c.damage(bytes);
        // rfind(reason, 0) == 0 means the refusal begins with the reason, so the reader may add
        // details after it.
        EXPECT_EQ(refusal(bytes).rfind(c.reason, 0), 0u) << c.what << ": " << refusal(bytes);
        // A refusal must be a single line.
        EXPECT_EQ(refusal(bytes).find('\n'), std::string::npos) << c.what;
    }
}

// Bodies that decompress well but say what no game writes.
TEST(ReplayFile, HostileBodiesAreRefused) {
    const struct {
        const char* what;
        std::vector<uint8_t> body;
        const char* reason;
    } cases[] = {
        {"the sample's own shape", bodyWith(21, {21 << 2 | 1}, 2), ""},
        {"short of its start", std::vector<uint8_t>(30), "a body size (30) no replay has"},
        {"steering short of the ticks", bodyWith(21, {20 << 2 | 1}, 2), "the inputs do not cover the run's ticks"},
        {"steering past the ticks", bodyWith(21, {22 << 2 | 1}, 2), "the inputs do not cover the run's ticks"},
        {"a run of no ticks", bodyWith(0, {0 << 2 | 1}, 1), "the inputs do not cover the run's ticks"},
        {"an unknown event", bodyWith(0, {2 << 2 | 3}, 1), "an unknown event in the inputs"},
        {"a number of six bytes", bodyWith(0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, 1), "a broken number"},
        {"a number cut short", bodyWith(0, {0x83}, 1), "a broken number"},
        {"too few hashes", bodyWith(21, {21 << 2 | 1}, 1), "the state hashes do not match the run's length"},
        {"too many hashes", bodyWith(21, {21 << 2 | 1}, 3), "the state hashes do not match the run's length"},
        {"three hours", bodyWith(216000, {}, 1), "more ticks (216000) than two hours of play"},
        {"inputs past the body",
         [] {
             // A run of no ticks with no inputs, whose input length is then raised to 1000, far
             // past the 60 bytes of the body.
             auto b = bodyWith(0, {}, 1);
             putLe(b, 56, 1000, 4);
             return b;
         }(),
         "the inputs run past the body"},
        {"a third pause state",
         [] {
             auto b = bodyWith(0, {}, 1);
             // Byte 24 is a flag: 0 and 1 pass, and 2 is refused.
             b[24] = 2;
             return b;
         }(),
         "a pause flag that is neither on nor off"},
        {"a fourth ending",
         [] {
             auto b = bodyWith(0, {}, 1);
             // Byte 55 holds the ending, and 7 is no known ending.
             b[55] = 7;
             return b;
         }(),
         "an unknown ending"},
    };
    for (const auto& c : cases) {
        const std::string why = refusal(fileAround(c.body));
        // An empty reason marks a control case that must be read. The first case, 21 ticks covered
        // by one input byte with 2 hashes, shows that the refused cases next to it fail only
        // because of what they change.
        if (*c.reason == 0)
            EXPECT_EQ(why, "") << c.what;
        else
            EXPECT_EQ(why.rfind(c.reason, 0), 0u) << c.what << ": " << why;
    }
}

// Well-formed files whose start or ending no real game reaches.
TEST(ReplayFile, StatesNoGameReachesAreRefused) {
    const struct {
        const char* what;
        std::function<void(Replay&)> change;
        const char* reason;
    } cases[] = {
        {"a start on the story screen", [](Replay& r) { r.start.tick = 24; }, "a run that starts before a game can"},
        {"a draw too few", [](Replay& r) { r.start.draws--; }, "random draws (232) no game makes in 4000 ticks"},
        {"fewer draws than messages", [](Replay& r) { r.start.draws = 2; }, "random draws (2)"},
        {"more presents than ticks allow", [](Replay& r) { r.start.draws = 33 + 5 * 401; }, "random draws"},
        {"draws beyond count", [](Replay& r) { r.start.draws = ~uint64_t(0); }, "random draws"},
        {"a skier off the left", [](Replay& r) { r.start.carried.playerX = r.start.standX = 4; }, "a skier off the slope"},
        {"a skier off the right", [](Replay& r) { r.start.carried.playerX = r.start.standX = 300; }, "a skier off the slope"},
        {"a pull the slope never gives", [](Replay& r) { r.start.carried.playerX = 119; }, "a skier off the slope"},
        {"a hand turned too far", [](Replay& r) { r.start.carried.handAngle = 240001; }, "a hand turned further"},
        {"a hand speed no tick sets", [](Replay& r) { r.start.carried.handSpeed = 40; }, "a hand speed no tick sets"},
        {"a long button delay", [](Replay& r) { r.start.carried.buttonDelay = 11; }, "a timer or message no game reaches"},
        {"a fifth message", [](Replay& r) { r.start.carried.messageIndex = 4; }, "a timer or message no game reaches"},
        {"a long miss sign", [](Replay& r) { r.start.carried.missedTimer = 21; }, "a timer or message no game reaches"},
        {"a catch in the sky", [](Replay& r) { r.start.carried.gotItY = 100; }, "a catch where no skier can be"},
        {"a miss far away", [](Replay& r) { r.start.carried.missedX = 900; }, "a present missed where none lands"},
        {"a score of odd points", [](Replay& r) { r.score = 1250; }, "a score (1250) no run of 130 ticks makes"},
        {"more catches than presents", [](Replay& r) { r.score = 1400; }, "a score (1400)"},
        {"a seventh miss", [](Replay& r) { r.misses = 6; }, "a count of misses (6) no game has"},
        {"GAME OVER early", [](Replay& r) { r.misses = 4; }, "GAME OVER before the sixth miss"},
    };
    for (const auto& c : cases) {
        Replay run = sampleRun();
        c.change(run);
        // writeReplay produces a well-formed file with a correct checksum, so each refusal here
        // comes from the checks on the run's start and ending, not from the container.
        const std::string why = refusal(writeReplay(run));
        EXPECT_EQ(why.rfind(c.reason, 0), 0u) << c.what << ": " << why;
    }
}

// Only the rules gate a run: another game version, other data files or another
// date say where it came from and change nothing.
TEST(ReplayFile, OnlyTheRulesDecideWhetherARunIsRead) {
    Replay r = sampleRun();
    r.gameVersion = "0.9";
    // Flips one bit of the data hash; the run is still read, and the changed hash is kept as it
    // was written.
    r.dataHash[3] ^= 1;
    r.date = 0;
    Replay back;
    ASSERT_EQ(readBack(writeReplay(r), back), "");
    EXPECT_EQ(back.gameVersion, "0.9");
    EXPECT_EQ(back.dataHash, r.dataHash);
    // The writer stores the run's own rules field, so a single step past rulesVersion is enough
    // for the reader to refuse, with this exact line.
    r.rules = rulesVersion + 1;
    EXPECT_EQ(refusal(writeReplay(r)), "recorded under rules " + std::to_string(rulesVersion + 1) +
                                           ", this game plays rules " + std::to_string(rulesVersion));
}

// The fuzzer's seed is made from docs/replay.md alone (tests/fuzz/replay-corpus.py).
TEST(ReplayFile, AFileMadeFromTheDocumentIsRead) {
    Replay r;
    // The path is relative, so the test must run from the source directory.
    ASSERT_EQ(readReplayFile("tests/fuzz/replay-corpus/game-over.snowtrek-replay", r), "");
    EXPECT_EQ(r.gameVersion, "1.0");
    // Format 1 has no rules field of its own, and the reader takes such a file as a run of rules
    // 1.
    EXPECT_EQ(r.rules, 1) << "a file of format 1 is a run of rules 1";
    EXPECT_EQ(r.day, 0u);
    EXPECT_EQ(r.start.standX, 121);
    EXPECT_EQ(r.start.hash, 0xC0FFEE01u);
    // The corpus file holds the same steering and checkpoints as sampleRun, although its start
    // differs, with day 0 and only three events.
    EXPECT_EQ(r.steer, sampleRun().steer);
    ASSERT_EQ(r.events.size(), 3u);
    EXPECT_EQ(r.events[1].tick, 90u);
    EXPECT_EQ(r.events[1].kind, RunEvent::focusLost);
    EXPECT_EQ(r.checkpoints, sampleRun().checkpoints);
    EXPECT_EQ(r.score, 1200);
    EXPECT_EQ(r.ending, Replay::gameOver);
}

TEST(ReplayFile, FilesAreReadWithinTheirCap) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(fixtures::tempDir()) / "replayfile";
    fs::create_directories(folder);
    Replay r;
    // A missing file is refused with the system's error text as the reason.
    EXPECT_EQ(readReplayFile((folder / "none").string(), r), "No such file or directory");
    const std::vector<uint8_t> run = writeReplay(sampleRun());
    std::ofstream((folder / "run").string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(run.data()), long(run.size()));
    EXPECT_EQ(readReplayFile((folder / "run").string(), r), "");
    EXPECT_EQ(r.score, 1200);
    // A 3 MiB file on disk is refused with the same line as bytes over 1 MiB in memory.
    std::ofstream((folder / "huge").string(), std::ios::binary) << std::string(3 << 20, 'x');
    EXPECT_EQ(readReplayFile((folder / "huge").string(), r), "larger than any replay (over 1 MiB)");
}

}  // namespace
