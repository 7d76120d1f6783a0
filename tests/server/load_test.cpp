// The figures make bench-server reports, on the engine SNOWTREK_SERVER_ENGINE
// names, against the real server with 2 verifying threads:
// - 64 clients submitting distinct valid runs of the real game (random play
//   from the start of a recorded run, and one run in four from today's start
//   as today's run) for SNOWTREK_LOAD_SECONDS (10): runs stored a second
//   against the CPU bound (cores / server CPU time per run), p50/p99 latency,
//   PostgreSQL's own CPU; every receipt's run is on the table with its score,
//   and both the all-time table and today's agree with every receipt;
// - 256 clients for a few seconds: every answer a receipt or a 503 with Retry-After;
// - /api/health with 3 000 idle connections open;
// - the server's peak resident memory during a flood of 16 chunked 300 MB
//   bodies and 16 gzip bombs at once;
// - today's table read with 100 000 runs stored (DailyTable): the time each
//   kind of read takes, and the plans of its statements.
#include "burst.h"
#include "game/daily.h"
#include "harness.h"
#include "randomrun.h"
#include "store.h"
#include "tables.h"
#include "verdict.h"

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
    uint32_t today = dayOf(std::time(nullptr));
    RandomRuns todays;  // runs from today's start, as today's runs
    ServerProcess server;
    // Distinct valid runs, made before the clock starts so that making them
    // costs the server no CPU; more are made as they are needed.
    std::vector<std::pair<std::string, int32_t>> made;
    std::atomic<size_t> next{0};
    std::mutex makeMutex;
    static constexpr uint32_t longest = 2400;  // two minutes of play

    // Run n: one in four is today's.
    Replay make(size_t n) const { return (n % 4 == 0 ? todays : runs).make(uint32_t(n), longest); }

    void SetUp() override {
        ASSERT_EQ(runs.record(dir.path), "");
        todays = runs.ofDay(today);
        made.resize(6000);
        std::vector<std::thread> makers;
        for (size_t t = 0; t < 2; t++)
            makers.emplace_back([&, t] {
                for (size_t n = t; n < made.size(); n += 2) {
                    const Replay r = make(n);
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
        const Replay r = make(n);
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
    // Today's table: each client's (name's) best of its runs of today.
    const auto isTodays = [&](const Sent& s) {
        Replay r;
        return readReplay(reinterpret_cast<const uint8_t*>(s.file.data()), s.file.size(), r).empty() && r.day == today;
    };
    std::vector<const Sent*> daily;
    std::map<std::string, const Sent*> bestOf;
    size_t todaysRuns = 0;
    for (const Sent* s : table) {
        if (!isTodays(*s)) continue;
        todaysRuns++;
        if (bestOf.emplace(s->name, s).second) daily.push_back(s);
    }
    std::map<std::string, int64_t> dailyRankOf;
    for (size_t i = 0; i < daily.size(); i++) dailyRankOf[daily[i]->name] = int64_t(i + 1);
    int wrong = 0;
    double ticks = 0;
    for (const auto& s : stored) {
        const auto run = json::parse(fetch(server.url(), "/api/runs/" + std::to_string(s.id)), nullptr, false);
        const bool placed = run.is_object() && run["score"] == s.score && run["name"] == s.name && run["rank"] == rankOf[s.id] &&
                            run["of"] == int64_t(table.size()) &&
                            (isTodays(s) ? run["dailyRank"] == dailyRankOf[s.name] && run["dailyBest"] == bestOf[s.name]->id &&
                                               run["dailyOf"] == int64_t(daily.size())
                                         : !run.contains("day"));
        if (!placed) wrong++;
        else ticks += run["ticks"].get<double>();
    }
    EXPECT_EQ(wrong, 0) << "of " << stored.size() << " receipts";
    const json top = json::parse(fetch(server.url(), "/api/top?n=100"));
    EXPECT_EQ(top["count"], table.size());
    for (size_t i = 0; i < top["runs"].size(); i++) EXPECT_EQ(top["runs"][i]["id"], table[i]->id);
    const json todaysTable = json::parse(fetch(server.url(), "/api/daily/" + dayName(today) + "?n=100"));
    EXPECT_EQ(todaysTable["count"], daily.size());
    EXPECT_GT(daily.size(), 0u);
    for (size_t i = 0; i < todaysTable["runs"].size(); i++) EXPECT_EQ(todaysTable["runs"][i]["id"], daily[i]->id);

    std::vector<double> latency;
    for (const auto& s : stored) latency.push_back(s.seconds * 1000);
    const double perSecond = double(stored.size()) / wall;
    const double cpuPerRun = cpu / double(stored.size());
    const double cores = std::max(1u, std::thread::hardware_concurrency());
    const double bound = cores / cpuPerRun;
    std::printf("load (%s, 64 clients, 2 workers, %.0f s, runs of %.0f ticks on average): %zu runs stored (%zu today's, "
                "%zu names on today's table), %.1f a second "
                "against a CPU bound of %.1f (%.0f cores / %.2f ms of server CPU a run): %.2f of it; %zu answered 503; "
                "latency p50 %.1f ms, p99 %.1f ms; server CPU %.0f %% of one core",
                engine, wall, ticks / double(stored.size()), stored.size(), todaysRuns, daily.size(), perSecond, bound, cores, cpuPerRun * 1000,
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

// `sql` with its ?s replaced by `values` in order: a statement to explain.
std::string withValues(const std::string& sql, const std::vector<int64_t>& values) {
    std::string out;
    size_t next = 0;
    for (char c : sql) out += c == '?' ? std::to_string(values.at(next++)) : std::string(1, c);
    return out;
}

// The lines of a statement's plan, as one.
std::string planOf(const std::string& database, const std::string& statement) {
    const bool sqlite = database.rfind("sqlite:", 0) == 0;
    std::string plan;
    for (std::string line : column(database, (sqlite ? "EXPLAIN QUERY PLAN " : "EXPLAIN ") + statement)) {
        line.erase(0, line.find_first_not_of(" ->"));
        plan += (plan.empty() ? "" : " | ") + line;
    }
    return plan;
}

// Today's table with 100 000 runs stored: each name with 5 runs a day it
// plays, scores of 41 values (so many are equal), replays of 300 bytes. Today
// is one day among a month of them (20 000 runs by 4 000 names), then one
// busy day (80 000 runs by 16 000 names); the rest are other days' and
// ordinary runs. What each kind of read costs through the real server, the
// receipt of a day's run among them, and the plans of the day's statements.
TEST(DailyTable, FiguresWith100000RunsStored) {
    const char* engine = onPostgres() ? "postgresql" : "sqlite";
    const uint32_t today = dayOf(std::time(nullptr));
    const std::string day = std::to_string(today);
    struct Share {
        const char* what;
        std::string day;  // of run i
        int64_t runs, names;
    };
    const Share shares[] = {
        {"a day among a month", "CASE i % 5 WHEN 0 THEN " + day + " WHEN 4 THEN 0 ELSE " + day + " - 1 - i % 29 END", 20000, 4000},
        {"one busy day", "CASE i % 5 WHEN 4 THEN 0 ELSE " + day + " END", 80000, 16000},
    };
    TempDir dir;
    RandomRuns runs;
    ASSERT_EQ(runs.record(dir.path), "");
    const RandomRuns todays = runs.ofDay(today);
    for (const Share& share : shares) {
        SCOPED_TRACE(share.what);
        const std::string database = testDatabase(share.runs == 20000 ? "daily_month" : "daily_busy", dir.path);
        { Store store = Store::open(database); }  // its schema
        const std::string insert = "INSERT INTO runs (inputs_hash, name, score, misses, ticks, submitted_at, replay, rules, day) "
                                   "SELECT 'h' || i, 'p' || (i % 20000), ((i * 7919) % 41) * 100, 3, 1200, '2026-12-17T12:00:00Z', ";
        const auto begin = Clock::now();
        if (database.rfind("sqlite:", 0) == 0)
            sql(database, "WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i < 99999) " + insert +
                              "randomblob(300), 1, " + share.day + " FROM k");
        else {  // then what autovacuum does after as many rows: the statistics, the pages marked all-visible
            sql(database, insert + "decode(repeat('ab', 300), 'hex'), 1, " + share.day + " FROM generate_series(0, 99999) AS i");
            sql(database, "VACUUM ANALYZE runs");
        }
        const double filling = since(begin);

        ServerProcess server;
        server.binary = std::string(SNOWTREK_BINARY_DIR) + "/snowtrek-server";
        server.log = dir.path + "/server.log";
        server.settings = {"database=" + database, "rate_per_minute=1000000", "burst=1000000", "workers=2"};
        server.start();
        httplib::Client client(server.url());
        client.set_read_timeout(30, 0);

        // A name's best run of today, somewhere in the middle of its table, and
        // a run in the middle of the all-time table.
        const std::string best = column(database, "SELECT id FROM runs WHERE day = " + day +
                                                      " AND name = 'p7775' ORDER BY score DESC, id LIMIT 1").at(0);
        const std::string middle = column(database, "SELECT id FROM runs WHERE score = 2000 ORDER BY id LIMIT 1").at(0);
        const json page = json::parse(client.Get("/api/runs/" + best)->body);
        EXPECT_EQ(page["dailyBest"].dump(), best);
        EXPECT_EQ(page["dailyOf"], share.names);
        EXPECT_EQ(page["of"], 100000);

        struct Read {
            std::string what, path;
        };
        const Read reads[] = {
            {"today's table, top 10", "/api/daily?n=10"},
            {"today's table, top 100", "/api/daily/" + dayName(today) + "?n=100"},
            {"today's table around a name's best (rank " + page["dailyRank"].dump() + ", n=10)", "/api/daily?n=10&around=" + best},
            {"that run's page (its places in both tables)", "/api/runs/" + best},
            {"the all-time table, top 10", "/api/top?n=10"},
            {"the all-time table around its middle (n=10)", "/api/top?n=10&around=" + middle},
        };
        std::printf("daily table (%s, 100000 runs stored in %.1f s, %s: %lld of today by %lld names):", engine, filling,
                    share.what, static_cast<long long>(share.runs), static_cast<long long>(share.names));
        for (const Read& read : reads) {
            std::vector<double> ms;
            for (int i = 0; i < 30; i++) {
                const auto t = Clock::now();
                const auto res = client.Get(read.path);
                ms.push_back(since(t) * 1000);
                ASSERT_TRUE(res && res->status == 200) << read.path;
            }
            std::printf("\n  %s: median %.1f ms, max %.1f ms", read.what.c_str(), percentile(ms, 0.5), percentile(ms, 1.0));
        }
        EXPECT_EQ(json::parse(client.Get("/api/daily?n=1")->body)["count"], share.names);
        // Receipts of today's runs: each reads its places and both tables' counts in its transaction.
        std::vector<double> receipts;
        for (uint32_t n = 0; n < 10; n++) {
            const std::string file = fileOf(todays.make(n + uint32_t(share.runs), 1200));
            const auto t = Clock::now();
            const auto res = client.Post("/api/runs?name=p7775", file, "application/octet-stream");
            receipts.push_back(since(t) * 1000);
            ASSERT_TRUE(res && res->status == 201) << (res ? res->body : "no answer");
        }
        std::printf("\n  a receipt of today's run (verification included): median %.1f ms, max %.1f ms\n",
                    percentile(receipts, 0.5), percentile(receipts, 1.0));

        // The day's top walks runs_by_day in rank order and looks for a better
        // run of each name in runs_by_day_name, in one step; the count reads
        // the names' index alone. Where the day is most of the table,
        // PostgreSQL walks the all-time index instead, and reads the table to
        // count.
        const std::string top = planOf(database, withValues(dailyTopSql(), {rulesRanked, today, 100}));
        const std::string count = planOf(database, withValues(dailyCountSql(), {rulesRanked, today}));
        std::printf("  plan of today's top 100: %s\n  plan of its count: %s\n", top.c_str(), count.c_str());
        EXPECT_NE(top.find("runs_by_day_name"), std::string::npos) << top;
        EXPECT_EQ(top.find("Sort"), std::string::npos) << top;
        if (share.runs == 20000) {
            EXPECT_NE(top.find("runs_by_day "), std::string::npos) << top;
            EXPECT_NE(count.find("runs_by_day_name"), std::string::npos) << count;
        }
    }
}

}  // namespace
