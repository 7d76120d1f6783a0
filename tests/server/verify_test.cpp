// The real server with the game's own verifier, on the engine
// SNOWTREK_SERVER_ENGINE names: runs made by random play from the start of a
// run the game recorded are ranked by what they play to; forged, edited,
// foreign and damaged copies of them are refused with their reason.
#include "game/daily.h"
#include "harness.h"
#include "randomrun.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <ctime>

using nlohmann::json;

namespace {

struct RealServer : ::testing::Test {
    TempDir dir;
    ServerProcess server;
    RandomRuns runs;

    void SetUp() override {
        ASSERT_EQ(runs.record(dir.path), "");
        server.binary = std::string(SNOWTREK_BINARY_DIR) + "/snowtrek-server";
        server.log = dir.path + "/server.log";
        server.settings = {"database=" + testDatabase("real", dir.path), "rate_per_minute=100000", "burst=100000"};
        server.start();
    }
    httplib::Result submit(const std::string& file, const std::string& name = "real") {
        httplib::Client client(server.url());
        client.set_read_timeout(60, 0);
        return client.Post(httplib::append_query_params("/api/runs", {{"name", name}}), file, "application/octet-stream");
    }
};

TEST_F(RealServer, RanksARunByWhatItPlaysTo) {
    const Replay run = runs.make(1, 6000);
    ASSERT_GT(run.ticks(), 100u);
    const auto res = submit(fileOf(run));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 201) << res->body;
    const json receipt = json::parse(res->body);
    EXPECT_EQ(receipt["score"], run.score);
    EXPECT_EQ(receipt["misses"], run.misses);
    EXPECT_EQ(receipt["ticks"], run.ticks());
    EXPECT_EQ(receipt["rank"], 1);

    // The same run with another date is the same run.
    Replay later = run;
    later.date += 3600;
    const auto again = submit(fileOf(later), "again");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200) << again->body;
    EXPECT_EQ(json::parse(again->body)["id"], receipt["id"]);

    // Its replay is the file as sent, and the game plays it to the same end.
    httplib::Client client(server.url());
    const auto replay = client.Get("/api/runs/" + std::to_string(receipt["id"].get<int64_t>()) + "/replay");
    ASSERT_TRUE(replay);
    EXPECT_EQ(replay->body, fileOf(run));
}

TEST_F(RealServer, RefusesForgedEditedForeignAndDamagedRuns) {
    const Replay run = runs.make(2, 6000);
    ASSERT_GT(run.ticks(), 100u);
    struct Case {
        const char* what;
        std::string file;
        std::string reason;
    };
    Replay forged = run;
    forged.score += 1000;
    Replay edited = run;
    edited.steer[30] = int8_t(edited.steer[30] == 1 ? -1 : 1);
    Replay foreign = run;
    foreign.rules = rulesVersion + 1;
    Replay unreachable = run;
    unreachable.start.carried.playerX = 30000;
    const std::string whole = fileOf(run);
    std::string flipped = whole;
    flipped[flipped.size() / 2] ^= 0x20;
    const Case cases[] = {
        {"a claimed score the run does not make", fileOf(forged), "ends with score"},
        {"edited inputs", fileOf(edited), "differs from its recording"},
        {"other rules", fileOf(foreign), "recorded under rules " + std::to_string(rulesVersion + 1)},
        {"a start no game reaches", fileOf(unreachable), "off the slope"},
        {"cut short", whole.substr(0, whole.size() / 2), "cut short"},
        {"a flipped bit", flipped, "damaged"},
        {"not a replay", "GIF89a", "not a SNOWTREK replay"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto res = submit(c.file);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 422) << res->body;
        EXPECT_NE(json::parse(res->body)["error"].get<std::string>().find(c.reason), std::string::npos) << res->body;
    }
    httplib::Client client(server.url());
    EXPECT_EQ(json::parse(client.Get("/api/top")->body)["runs"].size(), 0u);
}

// A day's run counts only from its day's start, while its day lasts (and the
// day after it): the server's clock is the system's here.
TEST_F(RealServer, TakesADaysRunOnlyFromItsStartWhileItsDayLasts) {
    const uint32_t today = dayOf(std::time(nullptr));
    const Replay run = runs.ofDay(today).make(5, 3000);
    ASSERT_GT(run.ticks(), 100u);
    const auto res = submit(fileOf(run), "holly");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 201) << res->body;
    const json receipt = json::parse(res->body);
    EXPECT_EQ(receipt["score"], run.score);
    EXPECT_EQ(receipt["day"], dayName(today));
    EXPECT_EQ(receipt["dailyRank"], 1);
    EXPECT_EQ(receipt["rank"], 1);
    httplib::Client client(server.url());
    for (const std::string& path : {std::string("/api/daily"), "/api/daily/" + dayName(today), std::string("/api/top")}) {
        SCOPED_TRACE(path);
        const json table = json::parse(client.Get(path)->body);
        EXPECT_EQ(table["count"], 1);
        ASSERT_EQ(table["runs"].size(), 1u);
        EXPECT_EQ(table["runs"][0]["id"], receipt["id"]);
    }

    // A run that starts at the day's start but does not claim the day is an ordinary run.
    Replay unclaimed = runs.ofDay(today).make(6, 3000);
    unclaimed.day = 0;
    const auto ordinary = submit(fileOf(unclaimed), "ivy");
    ASSERT_TRUE(ordinary);
    EXPECT_EQ(ordinary->status, 201) << ordinary->body;
    EXPECT_FALSE(json::parse(ordinary->body).contains("day")) << ordinary->body;

    struct Case {
        const char* what;
        Replay run;
        std::string reason;
    };
    Replay ordinaryStart = runs.make(7, 3000);
    ordinaryStart.day = today;
    Replay yesterdays = runs.ofDay(today - 1).make(8, 3000);
    yesterdays.day = today;
    const Case cases[] = {
        {"an ordinary start claiming today", ordinaryStart,
         "a run of " + dayName(today) + " that does not start at that day's start"},
        {"yesterday's start claiming today", yesterdays, "a run of " + dayName(today) + " that does not start at that day's start"},
        {"the day before yesterday's run", runs.ofDay(today - 2).make(9, 3000),
         "a run of " + dayName(today - 2) + ", a day that has ended"},
        {"tomorrow's run", runs.ofDay(today + 1).make(10, 3000), "a run of " + dayName(today + 1) + ", a day that has not begun"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto refused = submit(fileOf(c.run));
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 422) << refused->body;
        EXPECT_EQ(json::parse(refused->body)["error"].get<std::string>().rfind(c.reason, 0), 0u) << refused->body;
    }
    EXPECT_EQ(json::parse(client.Get("/api/top")->body)["count"], 2);
    EXPECT_EQ(json::parse(client.Get("/api/daily")->body)["count"], 1);
}

TEST_F(RealServer, RefusesARunLongerThanItsLimitUnplayed) {
    const Replay run = runs.make(3, 6000);
    ASSERT_GT(run.ticks(), 100u);
    ServerProcess strict;
    strict.binary = server.binary;
    strict.log = server.log;
    strict.settings = {"database=" + testDatabase("strict", dir.path), "max_ticks=100"};
    strict.start();
    httplib::Client client(strict.url());
    const auto res = client.Post("/api/runs?name=long", fileOf(run), "application/octet-stream");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 422) << res->body;
    EXPECT_NE(res->body.find("longer than"), std::string::npos) << res->body;
}

// The file with its compressed body replaced by `packed`, its sizes and
// checksum made right again.
std::string repacked(const std::string& file, const std::string& packed) {
    // The header the game writes (docs/replay.md, format 2) is 58 bytes and ends
    // with the packed size.
    constexpr size_t headerSize = 58;
    const auto putU32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; i++) s += char(v >> (8 * i));
    };
    std::string out = file.substr(0, headerSize - 4);
    putU32(out, uint32_t(packed.size()));
    out += packed;
    putU32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(out.data()), uInt(out.size()))));
    return out;
}

std::string packedBodyOf(const std::string& file, int level) {
    const std::vector<uint8_t> body = replayBody([&] {
        Replay r;
        readReplay(reinterpret_cast<const uint8_t*>(file.data()), file.size(), r);
        return r;
    }());
    uLongf size = compressBound(uLong(body.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, body.data(), uLong(body.size()), level);
    packed.resize(size);
    return packed;
}

// The CRC covers the bytes after the zlib stream, so they must be refused by
// the reader itself; and a run packed by another zlib is the same run.
TEST_F(RealServer, RefusesBytesAfterTheBodyAndKeysARunByWhatItPlays) {
    const Replay run = runs.make(4, 6000);
    const std::string file = fileOf(run);
    const auto first = submit(file);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 201) << first->body;

    const auto hidden = submit(repacked(file, packedBodyOf(file, 9) + std::string(4000, 'x')));
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->status, 422) << hidden->body;
    EXPECT_NE(hidden->body.find("bytes after the end"), std::string::npos) << hidden->body;

    const std::string fast = repacked(file, packedBodyOf(file, 1));
    ASSERT_NE(fast, file);
    const auto again = submit(fast);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200) << again->body;
    EXPECT_EQ(json::parse(again->body)["id"], json::parse(first->body)["id"]);
}

}  // namespace
