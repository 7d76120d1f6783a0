// A stand-in for the game's verifier, so that the HTTP layer can be tested with
// runs whose every fault is written out in plain text:
//   fake-run
//   version 1.0        the game version that recorded it
//   start reachable    or "unreachable"
//   inputs TEXT        the run's inputs
//   check N            what the inputs' checkpoints say (fnv1a of TEXT)
//   plays N            the score the inputs make when played
//   score N            the score the file claims
//   ticks N
//   busy MS            the playing takes MS milliseconds of CPU time
//   rules N            the rules version it was played under (the ranked one unless given)
//   day N              a day's run of day N, started at its start (onDay)
//   end
#include "fake_verifier.h"

#include <chrono>
#include <map>
#include <sstream>
#include <thread>

uint32_t fakeCheck(std::string_view inputs) {
    uint32_t h = 2166136261u;
    for (unsigned char c : inputs) h = (h ^ c) * 16777619u;
    return h;
}

std::string fakeRun(const std::string& inputs, int32_t score, uint32_t ticks, int busyMs) {
    std::ostringstream f;
    f << "fake-run\nversion 1.0\nstart reachable\ninputs " << inputs << "\ncheck " << fakeCheck(inputs) << "\nplays "
      << score << "\nscore " << score << "\nticks " << ticks << "\nbusy " << busyMs << "\nend\n";
    return f.str();
}

std::string onDay(std::string run, uint32_t day) {
    return run.insert(run.rfind("end\n"), "day " + std::to_string(day) + "\n");
}

Verdict fakeVerify(std::string_view file, const Budget& budget) {
    Verdict v;
    std::istringstream in{std::string(file)};
    std::string line;
    if (!std::getline(in, line) || line != "fake-run") {
        v.reason = "not a replay file";
        return v;
    }
    std::map<std::string, std::string> field;
    bool ended = false;
    while (std::getline(in, line)) {
        if (line == "end") {
            ended = true;
            break;
        }
        const auto space = line.find(' ');
        if (space == line.npos) {
            v.reason = "malformed line: " + line;
            return v;
        }
        field[line.substr(0, space)] = line.substr(space + 1);
    }
    const auto number = [&](const char* key) { return std::stoll(field.count(key) ? field[key] : "0"); };
    if (!ended) v.reason = "the file is truncated";
    else if (field["version"] != "1.0") v.reason = "recorded by game version " + field["version"] + ", not 1.0";
    else if (number("ticks") > budget.maxTicks) v.reason = "the run is longer than two hours of play";
    else if (field["start"] != "reachable") v.reason = "the start state is one no game can reach";
    else if (uint32_t(number("check")) != fakeCheck(field["inputs"])) v.reason = "checkpoint at tick 20 does not match";
    else if (number("score") != number("plays"))
        v.reason = "the file claims " + field["score"] + " points but the run plays to " + field["plays"];
    if (!v.reason.empty()) return v;

    // Stands for the playing itself: CPU time spent, stopped at the budget.
    const double start = threadCpuSeconds();
    const double busy = double(number("busy")) / 1000;
    while (threadCpuSeconds() - start < busy) {
        if (threadCpuSeconds() - start > budget.cpuSeconds) {
            v.reason = "the run took more CPU time to play than a run may";
            return v;
        }
    }
    v.ok = true;
    v.score = int32_t(number("plays"));
    v.ticks = uint32_t(number("ticks"));
    if (field.count("rules")) v.rules = uint16_t(number("rules"));
    v.day = uint32_t(number("day"));
    v.inputs = field["rules"] + ":" + field["inputs"];
    return v;
}
