// Runs the benchmarks, then sets each figure beside its peer: medians of the
// CPU time per iteration when run with repetitions, single runs otherwise. A
// ratio over its target is marked with ! and makes the exit status 1.
#include "world.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// The console report as usual, keeping one time per benchmark for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;  // microseconds

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (!single && !median) continue;
            std::string name = r.run_name.function_name;
            if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
            times[name] = r.GetAdjustedCPUTime();  // every benchmark here reports in microseconds
        }
    }
};

struct Ratio {
    const char* figure;
    const char* peer;
    double target;  // 0: no target, shown for information
};

constexpr Ratio ratios[] = {
    {"BM_Background", "BM_Background_SDLColorKey", 0.3},
    {"BM_Sprite", "BM_Sprite_SDLPerPixelAlpha", 0.5},
    // The game's own drawing against the frame's memory floor (a frame shown
    // also pays the platform's conversion, which no drawing of ours can cut:
    // docs/performance.md). Today 15 to 25 times, with the memcpy's own spread.
    {"BM_ComposeFrameDrawing/12", "BM_FrameMemcpy", 36.0},
    {"BM_ComposeFrame/12", "BM_FrameMemcpy", 0},
    {"BM_ComposeFrame/0", "BM_FrameMemcpy", 0},
    {"BM_ComposeFrameDrawing/0", "BM_FrameMemcpy", 0},
    {"BM_ScreenUpdate", "BM_FrameMemcpy", 0},
    {"BM_RunTick", "BM_FrameMemcpy", 0},
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    startWorld();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-26s %-28s %10s %10s %8s %8s\n", "figure", "peer", "figure us", "peer us", "ratio", "target");
    int missed = 0;
    for (const Ratio& r : ratios) {
        auto f = reporter.times.find(r.figure), p = reporter.times.find(r.peer);
        if (f == reporter.times.end() || p == reporter.times.end()) continue;
        const double ratio = f->second / p->second;
        char target[16] = "-";
        if (r.target > 0) std::snprintf(target, sizeof target, "<= %.1f%s", r.target, ratio <= r.target ? "" : " !");
        missed += r.target > 0 && ratio > r.target;
        std::printf("%-26s %-28s %10.2f %10.2f %8.3f %8s\n", r.figure, r.peer, f->second, p->second, ratio, target);
    }

    // A replay checked headless against the time it took to play: at least 500
    // times as fast for the simulation alone (a 10-minute run in 1.2 s).
    constexpr double fastestReplay = 500;
    for (const char* name : {"BM_VerifyReplay", "BM_VerifyReplayDrawn"}) {
        auto v = reporter.times.find(name);
        if (v == reporter.times.end()) continue;
        const double times = replayPlayMicroseconds() / v->second;
        const bool target = name == std::string("BM_VerifyReplay");
        char wanted[16] = "-";
        if (target) std::snprintf(wanted, sizeof wanted, ">= %.0f%s", fastestReplay, times >= fastestReplay ? "" : " !");
        missed += target && times < fastestReplay;
        std::printf("%-26s %-28s %10.0f %10.0f %7.0fx %8s\n", name, "the run in real time", v->second,
                    replayPlayMicroseconds(), times, wanted);
    }
    benchmark::Shutdown();
    if (missed) std::printf("%d target%s missed (marked !)\n", missed, missed == 1 ? "" : "s");
    return missed ? 1 : 0;
}
