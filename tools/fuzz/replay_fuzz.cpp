// libFuzzer target for the replay reader: every input is read as a file, and
// again as the body of a file sealed around it; then as a run's link, and as
// the run a link carries. A refusal is one line; a replay accepted is written
// again and reads back as the same run.
//
//   build-fuzz/snowtrek-replay-fuzz CORPUS_DIR tests/fuzz/replay-corpus
#include <cstdlib>

#include "replay_harness.h"

static void check(const std::vector<uint8_t>& file) {
    Replay r;
    const std::string refusal = readReplay(file.data(), file.size(), r);
    if (refusal.find('\n') != std::string::npos) std::abort();
    if (!refusal.empty()) return;
    const std::vector<uint8_t> again = writeReplay(r);
    Replay back;
    if (readReplay(again.data(), again.size(), back) != "" || back.steer != r.steer ||
        back.checkpoints != r.checkpoints || back.events.size() != r.events.size())
        std::abort();
}

// A link that opens is a run whose file reads back.
static void checkLink(const std::vector<uint8_t>& link) {
    Replay r;
    const std::string refusal = replayOfLink(link.data(), link.size(), r);
    if (refusal.find('\n') != std::string::npos) std::abort();
    if (!refusal.empty()) return;
    const std::vector<uint8_t> file = writeReplay(r);
    Replay back;
    if (readReplay(file.data(), file.size(), back) != "" || back.steer != r.steer) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check(std::vector<uint8_t>(data, data + size));
    check(replayfuzz::sealed(data, size));
    checkLink(std::vector<uint8_t>(data, data + size));
    checkLink(replayfuzz::linkSealed(data, size));
    return 0;
}
