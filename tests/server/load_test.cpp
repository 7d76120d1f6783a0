// The figures make bench-server reports, on the engine SNOWTREK_SERVER_ENGINE
// names, against the real server with 2 verifying threads:
// - 64 clients submitting distinct valid runs of the real game (random play
//   from the start of a recorded run) for SNOWTREK_LOAD_SECONDS (10): runs
//   stored a second against the CPU bound (cores / server CPU time per run),
//   p50/p99 latency, PostgreSQL's own CPU; every receipt's run is on the table
//   with its score, and the table's ranking agrees with every receipt;
// - 256 clients for a few seconds: every answer a receipt or a 503 with Retry-After;
// - /api/health with 3 000 idle connections open;
// - the server's peak resident memory during a flood of 16 chunked 300 MB
//   bodies and 16 gzip bombs at once.
#include "burst.h"
#include "harness.h"
#include "randomrun.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

using nlohmann::json;

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The CPU time a process has used, from /proc.
double cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string skip;
    for (int i = 0; i < 11; i++) fields >> skip;  // state .. cmajflt
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / double(sysconf(_SC_CLK_TCK));
}

// The CPU time of every process of the PostgreSQL cluster in `dir`: its
// postmaster and the postmaster's children.
double postgresCpuSeconds(const std::string& dir) {
    std::ifstream pidFile(dir + "/data/postmaster.pid");
    pid_t master = 0;
    if (!(pidFile >> master)) return 0;
    double total = cpuSeconds(master);
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const auto close = text.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(text.substr(close + 2));
        std::string state;
        pid_t parent = 0;
        fields >> state >> parent;
        if (parent == master) total += cpuSeconds(pid_t(std::stoi(name)));
    }
    return total;
}

// Resident memory of a process now, in KiB.
long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// 63 MB of zeros, gzip-packed into about 64 KB.
std::string gzipBomb() {
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const std::string zeros(1 << 20, '\0');
    std::string out(1 << 17, '\0');
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    for (int i = 0; i < 63; i++) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = uInt(zeros.size());
        deflate(&z, i == 62 ? Z_FINISH : Z_NO_FLUSH);
    }
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

struct Load : ::testing::Test {
    TempDir dir;
    RandomRuns runs;
    ServerProcess server;
    // Distinct valid runs, made before the clock starts so that making them
    // costs the server no CPU; more are made as they are needed.
    std::vector<std::pair<std::string, int32_t>> made;
    std::atomic<size_t> next{0};
    std::mutex makeMutex;
    static constexpr uint32_t longest = 2400;  // two minutes of play

    void SetUp() override {
        ASSERT_EQ(runs.record(dir.path), "");
        made.resize(6000);
        std::vector<std::thread> makers;
        for (size_t t = 0; t < 2; t++)
            makers.emplace_back([&, t] {
                for (size_t n = t; n < made.size(); n += 2) {
                    const Replay r = runs.make(uint32_t(n), longest);
                    made[n] = {fileOf(r), r.score};
                }
            });
        for (auto& t : makers) t.join();
        server.binary = std::string(SNOWTREK_BINARY_DIR) + "/snowtrek-server";
        server.log = dir.path + "/server.log";
        server.settings = {"database=" + testDatabase("load", dir.path), "rate_per_minute=1000000", "burst=1000000",
                           "workers=2"};
        server.start();
    }

    std::string take(int32_t& score) {
        const size_t n = next++;
        if (n < made.size()) {
            score = made[n].second;
            return made[n].first;
        }
        const Replay r = runs.make(uint32_t(n), longest);
        score = r.score;
        return fileOf(r);
    }

    void burst(Burst& b, int clients, double seconds) {
        b.clients = clients;
        b.url = [&](int, int) { return server.url(); };
        b.makeRun = [&](int, int, int32_t& score) { return take(score); };
        b.run(seconds);
    }
};

TEST_F(Load, FiguresOfThroughputLatencyIdleConnectionsAndMemory) {
    const char* env = std::getenv("SNOWTREK_LOAD_SECONDS");
    const double seconds = env ? std::atof(env) : 10;
    const char* engine = onPostgres() ? "postgresql" : "sqlite";

    // 64 clients.
    Burst steady;
    const double cpuBefore = cpuSeconds(server.pid);
    const double pgBefore = onPostgres() ? postgresCpuSeconds(sharedCluster().dir) : 0;
    const auto begin = Clock::now();
    burst(steady, 64, seconds);
    const double wall = since(begin);
    const double cpu = cpuSeconds(server.pid) - cpuBefore;
    const double pgCpu = onPostgres() ? postgresCpuSeconds(sharedCluster().dir) - pgBefore : 0;

    const auto stored = steady.answered(201);
    const auto busy = steady.answered(503);
    std::map<int, int> statuses;
    for (const auto& s : steady.sent) statuses[s.status]++;
    std::string counts;
    for (const auto& [status, n] : statuses) counts += " " + std::to_string(status) + ": " + std::to_string(n);
    EXPECT_EQ(stored.size() + busy.size(), steady.sent.size()) << "every answer is a receipt or 503;" << counts;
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
    const double perSecond = double(stored.size()) / wall;
    const double cpuPerRun = cpu / double(stored.size());
    const double cores = std::max(1u, std::thread::hardware_concurrency());
    const double bound = cores / cpuPerRun;
    std::printf("load (%s, 64 clients, 2 workers, %.0f s, runs of %.0f ticks on average): %zu runs stored, %.1f a second "
                "against a CPU bound of %.1f (%.0f cores / %.2f ms of server CPU a run): %.2f of it; %zu answered 503; "
                "latency p50 %.1f ms, p99 %.1f ms; server CPU %.0f %% of one core",
                engine, wall, ticks / double(stored.size()), stored.size(), perSecond, bound, cores, cpuPerRun * 1000,
                perSecond / bound, busy.size(), percentile(latency, 0.5), percentile(latency, 0.99), 100 * cpu / wall);
    if (onPostgres()) std::printf("; PostgreSQL's processes %.0f %% of one core (%.2f ms a run)", 100 * pgCpu / wall,
                                  1000 * pgCpu / double(stored.size()));
    std::printf("\n");

    // 256 clients: more than the queue holds; each answer a receipt or a 503 that says when to come back.
    Burst flood;
    burst(flood, 256, std::min(seconds, 5.0));
    int other = 0, noRetry = 0;
    for (const auto& s : flood.sent) {
        if (s.status == 503 && s.retryAfter.empty()) noRetry++;
        if (s.status != 201 && s.status != 503) other++;
    }
    EXPECT_EQ(other, 0) << "answers neither a receipt nor 503";
    EXPECT_EQ(noRetry, 0) << "503s without Retry-After";
    std::printf("load (%s, 256 clients): %zu answers, %zu receipts, %zu 503 with Retry-After, %d other\n", engine,
                flood.sent.size(), flood.answered(201).size(), flood.answered(503).size(), other);

    // 3 000 idle connections, then /api/health.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    std::vector<int> idle;
    for (int i = 0; i < 3000; i++)
        if (const int fd = connectTo(server.port); fd >= 0) idle.push_back(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::vector<double> health;
    int healthy = 0;
    for (int i = 0; i < 20; i++) {
        httplib::Client client(server.url());
        client.set_read_timeout(10, 0);
        const auto t = Clock::now();
        const auto res = client.Get("/api/health");
        health.push_back(since(t) * 1000);
        healthy += res && res->status == 200;
    }
    for (int fd : idle) close(fd);
    EXPECT_EQ(healthy, 20);
    std::printf("health (%s) with %zu idle connections open: %d of 20 ok, p50 %.1f ms, max %.1f ms\n", engine,
                idle.size(), healthy, percentile(health, 0.5), percentile(health, 1.0));

    // 16 chunked bodies of 300 MB and 16 gzip bombs at once, the server's
    // resident memory looked at every 5 ms meanwhile.
    const std::string bomb = gzipBomb();
    std::atomic<bool> flooding{true};
    long peak = residentKiB(server.pid);
    std::thread watch([&] {
        while (flooding) {
            peak = std::max(peak, residentKiB(server.pid));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    std::vector<std::thread> senders;
    std::atomic<int> refused{0};
    const auto floodBegin = Clock::now();
    for (int i = 0; i < 32; i++)
        senders.emplace_back([&, i] {
            const int fd = connectTo(server.port);
            if (fd < 0) return;
            timeval t{5, 0};
            setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
            const bool chunked = i % 2 == 0;
            std::string head = "POST /api/runs?name=flood HTTP/1.1\r\nHost: x\r\n";
            head += chunked ? "Transfer-Encoding: chunked\r\n\r\n"
                            : "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(bomb.size()) + "\r\n\r\n";
            bool open = send(fd, head.data(), head.size(), MSG_NOSIGNAL) > 0;
            if (chunked) {
                const std::string chunk = "100000\r\n" + std::string(1 << 20, 'x') + "\r\n";
                for (int mb = 0; open && mb < 300; mb++) open = send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0;
            } else {
                open = send(fd, bomb.data(), bomb.size(), MSG_NOSIGNAL) > 0;
            }
            char answer[16] = {};
            if (recv(fd, answer, sizeof answer - 1, 0) > 0 &&
                (std::string(answer).find(" 411") != std::string::npos || std::string(answer).find(" 415") != std::string::npos))
                refused++;
            close(fd);
        });
    for (auto& t : senders) t.join();
    const double floodSeconds = since(floodBegin);
    flooding = false;
    watch.join();
    EXPECT_LT(peak, 64 * 1024) << "KiB resident at the peak of the flood";
    EXPECT_EQ(json::parse(fetch(server.url(), "/api/health"))["ok"], true);
    std::printf("flood (%s) of 16 chunked 300 MB bodies and 16 gzip bombs (%zu bytes, 63 MB inflated) at once: "
                "%d answered 411/415, %.1f s; server resident at most %.1f MiB\n",
                engine, bomb.size(), refused.load(), floodSeconds, double(peak) / 1024);
}

}  // namespace
