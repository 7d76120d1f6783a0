// 32 clients submitting distinct valid runs of the real game (random play from
// the start of a recorded run) to the real server for 30 s
// (SNOWTREK_LOAD_SECONDS): every receipt's run is on the table with its score,
// and the table's ranking agrees with every receipt. Prints the figures make
// bench-server reports.
#include "burst.h"
#include "harness.h"
#include "randomrun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <unistd.h>

using nlohmann::json;

namespace {

// The CPU time a process has used, from /proc.
double cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    std::istringstream fields(text.substr(close + 2));
    std::string skip;
    for (int i = 0; i < 11; i++) fields >> skip;  // state .. cmajflt
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / double(sysconf(_SC_CLK_TCK));
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

TEST(Load, ThirtyTwoClientsForThirtySeconds) {
    const char* env = std::getenv("SNOWTREK_LOAD_SECONDS");
    const double seconds = env ? std::atof(env) : 30;
    TempDir dir;
    RandomRuns runs;
    ASSERT_EQ(runs.record(dir.path), "");
    // Made before the clock starts, so that making them costs the server no CPU;
    // a client that runs out makes more as it goes.
    constexpr int clients = 32, ready = 100;
    constexpr uint32_t longest = 2400;  // two minutes of play
    std::vector<std::vector<std::pair<std::string, int32_t>>> made(clients);
    for (int k = 0; k < clients; k++)
        for (int n = 0; n < ready; n++) {
            const Replay r = runs.make(uint32_t(k * 1000000 + n), longest);
            made[k].emplace_back(fileOf(r), r.score);
        }

    ServerProcess server;
    server.binary = std::string(SNOWTREK_BINARY_DIR) + "/snowtrek-server";
    server.log = dir.path + "/server.log";
    server.settings = {"database=" + testDatabase("load", dir.path), "rate_per_minute=1000000", "burst=1000000"};
    server.start();

    Burst burst;
    burst.clients = clients;
    burst.url = [&](int, int) { return server.url(); };
    burst.makeRun = [&](int k, int n, int32_t& score) {
        if (n < ready) {
            score = made[k][n].second;
            return made[k][n].first;
        }
        const Replay r = runs.make(uint32_t(k * 1000000 + n), longest);
        score = r.score;
        return fileOf(r);
    };
    const double cpuBefore = cpuSeconds(server.pid);
    const auto begin = std::chrono::steady_clock::now();
    burst.run(seconds);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const double cpu = cpuSeconds(server.pid) - cpuBefore;

    const auto stored = burst.answered(201);
    const auto busy = burst.answered(503);
    std::map<int, int> statuses;
    for (const auto& s : burst.sent) statuses[s.status]++;
    std::string counts;
    for (const auto& [status, n] : statuses) counts += " " + std::to_string(status) + ": " + std::to_string(n);
    EXPECT_EQ(stored.size() + busy.size(), burst.sent.size()) << "every answer is a receipt or 503;" << counts;
    ASSERT_GT(stored.size(), 0u);

    // Every receipt's run is there, and ranks as the whole table says it should.
    std::vector<const Sent*> table;
    for (const auto& s : stored) table.push_back(&s);
    std::sort(table.begin(), table.end(), [](auto* a, auto* b) { return a->score != b->score ? a->score > b->score : a->id < b->id; });
    std::map<int64_t, int64_t> rankOf;
    for (size_t i = 0; i < table.size(); i++) rankOf[table[i]->id] = int64_t(i + 1);
    ASSERT_EQ(rankOf.size(), stored.size()) << "two receipts share an id";
    int wrong = 0;
    double ticks = 0;
    for (const auto& s : stored) {
        const auto run = json::parse(fetch(server.url(), "/api/runs/" + std::to_string(s.id)), nullptr, false);
        if (!run.is_object() || run["score"] != s.score || run["name"] != s.name || run["rank"] != rankOf[s.id]) wrong++;
        else ticks += run["ticks"].get<double>();
    }
    EXPECT_EQ(wrong, 0) << "of " << stored.size() << " receipts";
    const json top = json::parse(fetch(server.url(), "/api/top?n=100"));
    for (size_t i = 0; i < top["runs"].size(); i++) EXPECT_EQ(top["runs"][i]["id"], table[i]->id);

    std::vector<double> latency;
    for (const auto& s : stored) latency.push_back(s.seconds * 1000);
    std::printf("load (%s, %d clients, %.0f s, runs of %.0f ticks on average): %zu runs stored, %.1f a second; "
                "%zu answered 503; latency p50 %.1f ms, p99 %.1f ms; server CPU %.1f s (%.0f %% of one core)\n",
                onPostgres() ? "postgresql" : "sqlite", burst.clients, wall, ticks / double(stored.size()), stored.size(),
                double(stored.size()) / wall, busy.size(), percentile(latency, 0.5), percentile(latency, 0.99), cpu,
                100 * cpu / wall);
}

}  // namespace
