// The server under faults, on the engine SNOWTREK_SERVER_ENGINE names: killed
// with SIGKILL in the middle of a burst; and on PostgreSQL, the database
// stopped and started again during a burst, and two servers sharing it.
#include "burst.h"
#include "fake_verifier.h"
#include "harness.h"
#include "store.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <pqxx/pqxx>

#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <thread>

using nlohmann::json;

namespace {

void sleepSeconds(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

// The huge rate and burst settings keep the server's limiter from turning the test bursts away;
// passing `port` lets a restarted server answer at the URL an earlier burst still uses.
ServerProcess startServer(const std::string& database, const std::string& dir, int port = 0) {
    ServerProcess server;
    server.binary = fakeServerBinary();
    server.log = dir + "/server.log";
    server.port = port;
    server.settings = {"database=" + database, "rate_per_minute=1000000", "burst=1000000"};
    server.start();
    return server;
}

// Every run in the store is whole: its replay plays to the score it is ranked by.
void expectWhole(Store& store) {
    const auto rows = store.table({rulesRanked, 0, 1 << 30}).runs;
    for (const auto& row : rows) {
        const auto file = store.replay(row.id);
        ASSERT_TRUE(file) << row.id;
        const Verdict v = fakeVerify(*file, Budget{});
        EXPECT_TRUE(v.ok) << row.id << ": " << v.reason;
        EXPECT_EQ(v.score, row.score) << row.id;
    }
}

// Every receipt's run is in the store as sent.
void expectReceipted(Store& store, const std::vector<Sent>& receipts) {
    int missing = 0;
    for (const auto& s : receipts) {
        const auto row = store.run(s.id);
        const auto file = store.replay(s.id);
        // A receipt counts as missing if its row is absent, its score or name differ from what was
        // sent, or its stored replay is absent or not byte-for-byte the file sent.
        if (!row || row->score != s.score || row->name != s.name || !file || *file != s.file) missing++;
    }
    EXPECT_EQ(missing, 0) << "of " << receipts.size() << " receipts";
}

TEST(Fault, KilledMidBurstKeepsEveryReceipt) {
    TempDir dir;
    const std::string database = testDatabase("killed", dir.path);
    ServerProcess server = startServer(database, dir.path);
    const int port = server.port;

    Burst burst;
    burst.clients = 16;
    burst.url = [port](int, int) { return "http://127.0.0.1:" + std::to_string(port); };
    // The burst runs on its own thread for at most 20 s, so the main thread can kill the server 2
    // s in.
    std::thread clients([&] { burst.run(20); });
    sleepSeconds(2);
    server.kill9();
    // The half second lets clients hit the dead server; those posts are recorded with status 0 and
    // are not treated as receipts.
    sleepSeconds(0.5);
    burst.stop = true;
    clients.join();
    const auto receipts = burst.answered(201);
    ASSERT_GT(receipts.size(), 0u);

    {
        Store store = Store::open(database);
        // The integrity check applies only when the opened store is SQLite.
        if (auto* sqlite = std::get_if<std::unique_ptr<SqliteStore>>(&store.engine)) {
            EXPECT_EQ((*sqlite)->integrity(), "ok");
        }
        expectReceipted(store, receipts);
        expectWhole(store);
    }
    // The server starts again on the same database and takes runs.
    ServerProcess again = startServer(database, dir.path, port);
    EXPECT_EQ(json::parse(fetch(again.url(), "/api/health"))["ok"], true);
    Burst after;
    after.clients = 4;
    after.tag = "after";
    after.url = burst.url;
    after.run(1);
    EXPECT_GT(after.answered(201).size(), 0u);
}

// A store deleted (SQLite) or whose table is dropped (PostgreSQL) while the
// server runs: no receipt, 500 with the reason in the log, health not ok.
TEST(Fault, AStoreThatVanishesGivesNoReceipt) {
    TempDir dir;
    const std::string database = testDatabase("vanished", dir.path);
    ServerProcess server = startServer(database, dir.path);
    httplib::Client client(server.url());
    const auto post = [&](const std::string& inputs) {
        return client.Post("/api/runs?name=v", fakeRun(inputs, 100), "application/octet-stream");
    };
    ASSERT_EQ(post("before")->status, 201);
    if (onPostgres()) {
        pqxx::connection c(database);
        pqxx::nontransaction(c).exec("DROP TABLE runs");
    } else {
        // Deletes the database file and its -wal and -shm companions, whose path is the database
        // string after its first seven characters.
        for (const char* ext : {"", "-wal", "-shm"}) std::remove((database.substr(7) + ext).c_str());
    }
    const auto after = post("after");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 500) << after->body;
    const auto health = client.Get("/api/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 500);
    EXPECT_EQ(json::parse(health->body)["ok"], false);
    std::ifstream log(server.log);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // The expected log text differs by engine: a missing table on PostgreSQL, a moved or deleted
    // file on SQLite.
    EXPECT_NE(text.find(onPostgres() ? "runs\" does not exist" : "moved or deleted"), std::string::npos) << text;
}

TEST(Fault, ADatabaseThatGoesAwayAnswers503AndComesBack) {
    if (!onPostgres()) GTEST_SKIP() << "PostgreSQL only";
    TempDir dir;
    const std::string database = testDatabase("restarted", dir.path);
    ServerProcess server = startServer(database, dir.path);

    Burst burst;
    burst.clients = 8;
    burst.url = [&](int, int) { return server.url(); };
    std::thread clients([&] { burst.run(60); });
    sleepSeconds(2);
    // With the cluster down while clients keep posting, health must answer 503 with a Retry-After
    // header rather than fail the connection.
    sharedCluster().stop();
    sleepSeconds(1);
    httplib::Client client(server.url());
    const auto health = client.Get("/api/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 503);
    EXPECT_FALSE(health->get_header_value("Retry-After").empty());
    const size_t storedBefore = burst.answered(201).size();
    sleepSeconds(2);
    sharedCluster().start();
    // It recovers by itself: receipts again within a few seconds.
    bool back = false;
    // Polls every 0.1 s for up to 100 tries, about 10 s, for more than 10 receipts beyond the
    // count taken while the database was down.
    for (int i = 0; i < 100 && !back; i++) {
        sleepSeconds(0.1);
        back = burst.answered(201).size() > storedBefore + 10;
    }
    burst.stop = true;
    clients.join();
    EXPECT_TRUE(back) << "no receipts after the database came back";
    EXPECT_GT(burst.answered(503).size(), 0u);
    std::map<int, int> statuses;
    // `sent` is read without the lock only after the join, when no client thread writes it.
    for (const auto& s : burst.sent) statuses[s.status]++;
    // Only 201 and 503 are allowed; a dropped connection (0) or a 500 during the outage fails the
    // test.
    for (const auto& [status, n] : statuses) EXPECT_TRUE(status == 201 || status == 503) << n << " answered " << status;

    Store store = Store::open(database);
    expectReceipted(store, burst.answered(201));
    expectWhole(store);
}

TEST(Fault, TwoServersOnOneDatabaseKeepOneRanking) {
    if (!onPostgres()) GTEST_SKIP() << "PostgreSQL only";
    TempDir dir;
    const std::string database = testDatabase("shared", dir.path);
    ServerProcess a = startServer(database, dir.path), b = startServer(database, dir.path);

    // Two bursts of the same runs, one to each server, at the same time.
    Burst toA, toB;
    // Both bursts keep the default tag, so client k's run n is the same file on both servers, and
    // each run can reach both.
    toA.clients = toB.clients = 8;
    toA.url = [&](int, int) { return a.url(); };
    toB.url = [&](int, int) { return b.url(); };
    std::thread first([&] { toA.run(5); });
    toB.run(5);
    first.join();

    std::map<std::string, std::set<int64_t>> idsOf;
    for (auto* burst : {&toA, &toB})
        for (const auto& s : burst->sent)
            if (s.status == 200 || s.status == 201) idsOf[s.file].insert(s.id);
    ASSERT_GT(idsOf.size(), 0u);
    // A 200 is the answer a server gives for a run already stored, so at least one must show a run
    // reached both servers.
    EXPECT_GT(toA.answered(200).size() + toB.answered(200).size(), 0u) << "no run reached both servers";
    size_t doubled = 0;
    for (const auto& [file, ids] : idsOf) doubled += ids.size() > 1;
    EXPECT_EQ(doubled, 0u) << "runs stored twice";
    // Both servers show the one table.
    EXPECT_EQ(fetch(a.url(), "/api/top?n=100"), fetch(b.url(), "/api/top?n=100"));
    Store store = Store::open(database);
    // The ranked table must hold exactly one row per distinct file that got a receipt or a 200.
    EXPECT_EQ(store.table({rulesRanked, 0, 1 << 30}).runs.size(), idsOf.size());
}

}  // namespace
