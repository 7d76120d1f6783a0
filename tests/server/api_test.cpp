// The leaderboard's API against the real server process, with the stand-in
// verifier (fake_verifier.cpp), on the engine SNOWTREK_SERVER_ENGINE names.
#include "fake_verifier.h"
#include "harness.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <future>
#include <set>
#include <thread>

using nlohmann::json;

namespace {

// A server process of the running test's own, with a folder that holds its log and the clock file;
// the database setting is built from the test's name and that folder. The constructor asks gtest
// for the current test, which only exists while a test body runs, so a Server can only be made
// inside a TEST.
struct Server {
    TempDir dir;
    ServerProcess process;

    explicit Server(std::vector<std::string> settings) {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        process.binary = fakeServerBinary();
        process.log = dir.path + "/server.log";
        // These defaults come first and the test's own settings are appended after them. The read
        // timeout of 2 seconds is what the half-sent-request test's 6-second bound counts on.
        process.settings = {"database=" + testDatabase(name, dir.path), "read_timeout=2", "cpu_seconds=0.5"};
        process.settings.insert(process.settings.end(), settings.begin(), settings.end());
        // The system's clock until a test sets its own (setClock).
        process.environment = {"SNOWTREK_FAKE_CLOCK=" + dir.path + "/clock"};
        // The clock file is named here but not written; until setClock writes it, the server keeps
        // to the system's clock, as the comment above says.
        process.start();
    }
    // The server's clock from now on, in seconds since 1970-01-01 UTC.
    void setClock(int64_t seconds) const { std::ofstream(dir.path + "/clock") << seconds; }
    // A new client for every request, so no connection is shared between calls. Reads wait up to
    // 30 seconds, so a slow verification still gets its answer.
    httplib::Client client() const {
        httplib::Client c(process.url());
        c.set_read_timeout(30, 0);
        return c;
    }
    // append_query_params percent-encodes the name, so names with spaces, quotes, emoji or control
    // characters reach the server as the given bytes.
    httplib::Result submit(const std::string& file, const std::string& name) const {
        return client().Post(httplib::append_query_params("/api/runs", {{"name", name}}), file, "application/octet-stream");
    }
    // When there is no answer, EXPECT_TRUE records the failure and the test goes on with a null
    // json. A body that is not JSON makes json::parse throw, which gtest reports as a failure of
    // the test.
    json get(const std::string& path) const {
        const auto res = client().Get(path);
        EXPECT_TRUE(res);
        return res ? json::parse(res->body) : json();
    }
};

// Submissions limited only where a test asks for it.
const std::vector<std::string> unlimited = {"rate_per_minute=100000", "burst=100000"};

// Ranks on a receipt are counted when each run is stored: a 300 is first alone; then the 500 is
// first; then the 100 comes third behind 500 and 300; then the second 300 ties with the first but
// was stored later, so it comes third behind 500 and the earlier 300.
TEST(Api, ReceiptRanksRunsAndKeepsTheirReplays) {
    Server s(unlimited);
    const std::string files[] = {fakeRun("a", 300), fakeRun("b", 500), fakeRun("c", 100), fakeRun("d", 300)};
    const int64_t expectedRank[] = {1, 1, 3, 3};  // at the moment each is stored
    std::vector<int64_t> ids;
    for (size_t i = 0; i < std::size(files); i++) {
        const auto res = s.submit(files[i], "p" + std::to_string(i));
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 201) << res->body;
        const json receipt = json::parse(res->body);
        EXPECT_EQ(receipt["rank"], expectedRank[i]);
        EXPECT_EQ(receipt["stored"], true);
        ids.push_back(receipt["id"]);
    }
    // 500, then the two 300s in the order they came, then 100.
    const json top = s.get("/api/top");
    ASSERT_EQ(top["runs"].size(), 4u);
    // Ties are ordered by storing order, so the earlier 300 (ids[0]) comes before the later one
    // (ids[3]).
    const int64_t order[] = {ids[1], ids[0], ids[3], ids[2]};
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(top["runs"][i]["id"], order[i]);
        EXPECT_EQ(top["runs"][i]["rank"], int64_t(i + 1));
    }
    EXPECT_EQ(s.get("/api/top?n=2")["runs"].size(), 2u);

    // A run's page gives its rank as it stands now: the first 300 was first when stored, but the
    // 500 stored after it pushes it to second.
    const json one = s.get("/api/runs/" + std::to_string(ids[0]));
    EXPECT_EQ(one["name"], "p0");
    EXPECT_EQ(one["score"], 300);
    EXPECT_EQ(one["rank"], 2);
    // 1200 is the tick count the good file carries, the same value the "ticks 1200" case below
    // replaces.
    EXPECT_EQ(one["ticks"], 1200);
    // 20 characters is a UTC time stamp to the second in ISO 8601 form with a trailing Z.
    EXPECT_EQ(one["date"].get<std::string>().size(), 20u);  // 2026-12-24T18:00:00Z

    const auto replay = s.client().Get("/api/runs/" + std::to_string(ids[2]) + "/replay");
    ASSERT_TRUE(replay);
    EXPECT_EQ(replay->status, 200);
    // The replay comes back byte for byte as it was sent.
    EXPECT_EQ(replay->body, files[2]);
    EXPECT_EQ(replay->get_header_value("Content-Type"), "application/octet-stream");
}

// A run is known by its inputs. The receipt for a new run is 201, and for one already kept it is
// 200 with stored false and the kept run's id. The third argument of fakeRun gives the file
// another claimed tick count.
TEST(Api, TheSameRunIsKeptOnce) {
    Server s(unlimited);
    const auto first = s.submit(fakeRun("same", 700), "first");
    // The same inputs under another name, and with a different tick count the
    // file claims: still the same run.
    const auto again = s.submit(fakeRun("same", 700), "second");
    const auto edited = s.submit(fakeRun("same", 700, 999), "third");
    ASSERT_TRUE(first && again && edited);
    EXPECT_EQ(first->status, 201);
    EXPECT_EQ(again->status, 200);
    EXPECT_EQ(edited->status, 200);
    const json a = json::parse(first->body), b = json::parse(again->body), c = json::parse(edited->body);
    EXPECT_EQ(b["stored"], false);
    EXPECT_EQ(a["id"], b["id"]);
    EXPECT_EQ(a["id"], c["id"]);
    // Only one entry is on the table, and it keeps the name of the first submission.
    const json top = s.get("/api/top");
    ASSERT_EQ(top["runs"].size(), 1u);
    EXPECT_EQ(top["runs"][0]["name"], "first");
}

// Only the first occurrence is replaced. If from is absent, find returns npos and
// std::string::replace throws std::out_of_range, so every use below names text the file is known
// to hold.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    s.replace(s.find(from), from.size(), to);
    return s;
}

// Each refused request must come back with its status and a JSON object whose "error" text
// contains the case's reason. At the end the table still holds only the one run stored first, so
// no refusal stored anything.
TEST(Api, BadInputIsRefusedWithItsReasonAndChangesNothing) {
    Server s(unlimited);
    ASSERT_EQ(s.submit(fakeRun("kept", 400), "kept")->status, 201);
    // A run that would be accepted on its own; each POST case spoils one thing about it, the body
    // or the name.
    const std::string good = fakeRun("new", 900);
    struct Case {
        const char* what;
        std::string method, path, body;
        int status;
        std::string reason;  // part of the error's text
    };
    const std::string submit = "/api/runs?name=eve";
    // The body limit is 65536 bytes, so the good run plus 64 KB is over it whatever the run.
    // 4294967295 is the largest uint32_t day. Names may have at most 16 characters:
    // "abcdefghijklmnopq" has 17. In the "after the mapping" case, the first character counts as
    // two once mapped, and 15 more letters make 17. The two cases whose path ends at "name=" or
    // "name=a" have their names completed in the loop below.
    const Case cases[] = {
        {"a body over 64 KB", "POST", submit, good + std::string(64 * 1024, 'x'), 413, "larger than 65536"},
        {"an empty body", "POST", submit, "", 422, "empty"},
        {"not a replay", "POST", submit, "GIF89a....", 422, "not a replay"},
        {"truncated", "POST", submit, good.substr(0, good.size() - 4), 422, "truncated"},
        {"a forged score", "POST", submit, replaced(good, "score 900", "score 99900"), 422, "claims 99900"},
        {"edited inputs", "POST", submit, replaced(good, "inputs new", "inputs neW"), 422, "checkpoint"},
        {"an unreachable start", "POST", submit, replaced(good, "start reachable", "start unreachable"), 422, "start state"},
        {"another game version", "POST", submit, replaced(good, "version 1.0", "version 0.9"), 422, "version 0.9"},
        {"over two hours", "POST", submit, replaced(good, "ticks 1200", "ticks 144001"), 422, "two hours"},
        {"over the CPU time", "POST", submit, replaced(good, "busy 0", "busy 3000"), 422, "CPU time"},
        {"a day's run of the last day there is", "POST", submit, onDay(fakeRun("far", 900), 4294967295u), 422,
         "a run of day 4294967295, a day that has not begun"},
        {"no name", "POST", "/api/runs", good, 400, "missing"},
        {"an empty name", "POST", "/api/runs?name=", good, 400, "empty"},
        {"17 characters", "POST", "/api/runs?name=abcdefghijklmnopq", good, 400, "longer than 16"},
        {"17 characters of two bytes", "POST", "/api/runs?name=" + std::string(), good, 400, "longer than 16"},
        {"a newline", "POST", "/api/runs?name=a%0Ab", good, 400, "control"},
        {"a NUL", "POST", "/api/runs?name=a%00b", good, 400, "control"},
        {"DEL", "POST", "/api/runs?name=a%7Fb", good, 400, "control"},
        {"a C1 control", "POST", "/api/runs?name=a%C2%85b", good, 400, "control"},
        {"a right-to-left override", "POST", "/api/runs?name=a%E2%80%AEb", good, 400, "control"},
        {"invalid UTF-8", "POST", "/api/runs?name=a%FFb", good, 400, "UTF-8"},
        {"an overlong slash", "POST", "/api/runs?name=a%C0%AFb", good, 400, "UTF-8"},
        {"spaces only", "POST", "/api/runs?name=%20%20%20", good, 400, "no visible"},
        {"no-break spaces only", "POST", "/api/runs?name=%C2%A0%C2%A0", good, 400, "no visible"},
        {"a zero-width space", "POST", "/api/runs?name=%E2%80%8B", good, 400, "invisible"},
        {"a byte order mark", "POST", "/api/runs?name=a%EF%BB%BF", good, 400, "invisible"},
        {"a tag character", "POST", "/api/runs?name=a%F3%A0%80%81", good, 400, "invisible"},
        {"U+FFFF", "POST", "/api/runs?name=a%EF%BF%BF", good, 400, "noncharacter"},
        {"an unassigned code point", "POST", "/api/runs?name=a%CD%B8", good, 400, "unassigned"},
        {"a private-use character", "POST", "/api/runs?name=a%EE%80%80", good, 400, "private-use"},
        {"a left-to-right mark", "POST", "/api/runs?name=a%E2%80%8E", good, 400, "control"},
        {"a right-to-left mark", "POST", "/api/runs?name=a%E2%80%8F", good, 400, "control"},
        {"an Arabic letter mark", "POST", "/api/runs?name=a%D8%9C", good, 400, "control"},
        {"15 combining marks on one letter", "POST", "/api/runs?name=a", good, 400, "marks"},
        {"17 characters after the mapping", "POST", "/api/runs?name=%EF%AC%80abcdefghijklmno", good, 400, "longer than 16"},
        {"an unknown path", "GET", "/api/nothing", "", 404, "no such path"},
        {"an unknown run", "GET", "/api/runs/999999", "", 404, "no such run"},
        {"an unknown replay", "GET", "/api/runs/999999/replay", "", 404, "no such run"},
        {"a run id beyond 64 bits", "GET", "/api/runs/99999999999999999999999", "", 404, "no such run"},
        {"GET of the submission path", "GET", "/api/runs", "", 405, "POST only"},
        {"DELETE of a run", "DELETE", "/api/runs/1", "", 405, "GET only"},
        {"PUT of the table", "PUT", "/api/top", good, 405, "GET only"},
        {"POST of a replay", "POST", "/api/runs/1/replay", good, 405, "GET only"},
        {"the table's n of 0", "GET", "/api/top?n=0", "", 400, "1 to 100"},
        {"the table's n of 101", "GET", "/api/top?n=101", "", 400, "1 to 100"},
        {"the table's n of words", "GET", "/api/top?n=ten", "", 400, "1 to 100"},
        {"around no id", "GET", "/api/top?around=first", "", 400, "around must be a run's id"},
        {"around 0", "GET", "/api/top?around=0", "", 400, "around must be a run's id"},
        {"around an unknown run", "GET", "/api/top?around=999999", "", 404, "no such run"},
        {"a day's n of 101", "GET", "/api/daily/2026-12-17?n=101", "", 400, "1 to 100"},
        {"today's n of 0", "GET", "/api/daily?n=0", "", 400, "1 to 100"},
        {"today around no id", "GET", "/api/daily?around=-3", "", 400, "around must be a run's id"},
        {"a day around an unknown run", "GET", "/api/daily/2026-12-17?around=999999", "", 404, "no such run"},
        {"a day that no year has", "GET", "/api/daily/2026-02-30", "", 400, "no such day: \"2026-02-30\""},
        {"a day in words", "GET", "/api/daily/today", "", 400, "no such day: \"today\""},
        {"the day numbered 0", "GET", "/api/daily/1970-01-01", "", 400, "from 1970-01-02"},
        {"a day of year 99999", "GET", "/api/daily/99999-12-31", "", 400, "no such day"},
        {"a day of 300 digits", "GET", "/api/daily/" + std::string(300, '7'), "", 400, "no such day: \"777777777777777777777777...\""},
        {"a day with no name", "GET", "/api/daily/", "", 400, "no such day: \"\""},
        {"a day's date and time", "GET", "/api/daily/2026-12-17T00:00:00Z", "", 400, "no such day"},
        {"POST of today's table", "POST", "/api/daily", good, 405, "GET only"},
    };
    // 17 copies of a two-byte é: 34 bytes but 17 characters. The limit counts characters, as the
    // 16-é name accepted in the names test shows.
    std::string seventeen;
    for (int i = 0; i < 17; i++) seventeen += "%C3%A9";  // é
    // Each case is copied, because cases is const and two of them get their paths extended here.
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        // The case is found by its label, so that label must stay as written in the table.
        if (std::string(c.what) == "17 characters of two bytes") c.path += seventeen;
        // Fifteen combining acute accents after one letter are refused for their number of marks,
        // not their length.
        if (std::string(c.what) == "15 combining marks on one letter")
            for (int i = 0; i < 15; i++) c.path += "%CC%81";
        auto client = s.client();
        // GET, POST and PUT are named; any other method in the table is sent as DELETE.
        httplib::Result res = c.method == "GET"      ? client.Get(c.path)
                              : c.method == "POST"   ? client.Post(c.path, c.body, "application/octet-stream")
                              : c.method == "PUT"    ? client.Put(c.path, c.body, "application/octet-stream")
                                                     : client.Delete(c.path);
        // A false Result means no answer at all, such as a closed connection, which no case here
        // expects.
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << res->body;
        // With exceptions turned off, a body that is not JSON parses to a discarded value, so
        // is_object fails the case instead of throwing.
        const json body = json::parse(res->body, nullptr, false);
        ASSERT_TRUE(body.is_object()) << res->body;
        // value() gives an empty string when there is no "error" key, and no reason in the table
        // is empty, so a missing error fails the check.
        EXPECT_NE(body.value("error", "").find(c.reason), std::string::npos) << res->body;
        // Every 405 must also say, in Allow, which methods the path takes.
        if (c.status == 405) {
            EXPECT_FALSE(res->get_header_value("Allow").empty());
        }
    }
    // n=100 is the largest table the API allows, so every stored run would show.
    const json top = s.get("/api/top?n=100");
    ASSERT_EQ(top["runs"].size(), 1u);
    EXPECT_EQ(top["runs"][0]["name"], "kept");
}

// Names are stored as the nickname rules make them: most as given, full-width
// letters as the usual ones, spaces of any kind as one plain space, trimmed.
TEST(Api, NamesAreStoredAsTheNicknameRulesMakeThem) {
    Server s(unlimited);
    // Each pair is the name as given and as stored: markup characters and non-Latin text are kept,
    // full-width letters become ASCII, runs of plain, no-break and ideographic spaces become one
    // space and are trimmed, and e with a combining acute becomes the single precomposed é. The
    // 16-é and 16-emoji names sit exactly at the limit.
    const std::pair<std::string, std::string> names[] = {
        {"<b>\"&'</b>", "<b>\"&'</b>"},
        {"Zoë ❄ 雪", "Zoë ❄ 雪"},
        {"ééééééééééééééée", "ééééééééééééééée"},
        {"a b", "a b"},
        {"🎅🎅🎅🎅🎅🎅🎅🎅🎅🎅🎅🎅🎅🎅🎅🎅", "🎅🎅🎅🎅🎅🎅🎅🎅🎅🎅🎅🎅🎅🎅🎅🎅"},
        {"Ｈｏｌｌｙ", "Holly"},
        {"  Ivy \u00a0\u3000 Oak  ", "Ivy Oak"},
        {"e\u0301", "\u00e9"},
    };
    int i = 0;
    for (const auto& [given, stored] : names) {
        SCOPED_TRACE(given);
        i++;
        // A different input and score for each name, so no submission is taken for an earlier run.
        const auto res = s.submit(fakeRun("name" + std::to_string(i), 100 * i), given);
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 201) << res->body;
        EXPECT_EQ(json::parse(res->body)["name"], stored);
        // The stored form is checked both on the receipt and on the run's own page.
        EXPECT_EQ(s.get("/api/runs/" + std::to_string(json::parse(res->body)["id"].get<int64_t>()))["name"], stored);
    }
}

TEST(Api, SubmissionsAreLimitedPerAddress) {
    struct Case {
        std::vector<std::string> settings;
        int allowed;
    };
    // With no settings the server allows 5 submissions in a row; with a burst of 2, only 2.
    const Case cases[] = {{{}, 5}, {{"rate_per_minute=10", "burst=2"}, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.allowed);
        // A new server for each case, so its buckets start full.
        Server s(c.settings);
        for (int i = 0; i < c.allowed; i++) {
            const auto res = s.submit(fakeRun("r" + std::to_string(i), 100), "r");
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, 201) << res->body;
        }
        const auto refused = s.submit(fakeRun("one too many", 100), "r");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 429);
        // The "0" in front makes a missing Retry-After read as 0, which fails the check below,
        // instead of std::stoi throwing on an empty string.
        const int retry = std::stoi("0" + refused->get_header_value("Retry-After"));
        EXPECT_GE(retry, 1);
        // At 10 tokens a minute one token comes back every 6 seconds, so the wait asked for is
        // between 1 and 6.
        EXPECT_LE(retry, 6);  // one token at 10 a minute
        // Reading is not limited, and the refused run is not on the table.
        EXPECT_EQ(s.get("/api/top?n=100")["runs"].size(), size_t(c.allowed));
    }
}

// A submission the cheap checks refuse costs no token; an IPv6 client's
// bucket is its /64, so new addresses in one network gain nothing.
TEST(Api, OnlyAcceptedSubmissionsSpendTokensAndIPv6CountsByItsNetwork) {
    // The test connects from loopback, and naming loopback as trusted_proxy makes the server take
    // the client's address from X-Forwarded-For, so one test can speak for many addresses.
    Server s({"rate_per_minute=10", "burst=2", "trusted_proxy=127.0.0.1"});
    const auto from = [&](const std::string& address, const std::string& file, const std::string& name) {
        return s.client().Post(httplib::append_query_params("/api/runs", {{"name", name}}),
                               {{"X-Forwarded-For", address}}, file, "application/octet-stream");
    };
    // Eight refusals from one address, an invisible name (400) and an empty body (422) four times
    // each, and none of them spends one of the 2 tokens.
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(from("192.0.2.1", fakeRun("bad" + std::to_string(i), 1), "\u200b")->status, 400);
        EXPECT_EQ(from("192.0.2.1", "", "ok")->status, 422);
    }
    // An IPv4 address and its IPv4-mapped IPv6 form share one bucket: the two tokens go to these
    // two, and the third submission from the same client is refused.
    EXPECT_EQ(from("192.0.2.1", fakeRun("v4a", 1), "ok")->status, 201);
    EXPECT_EQ(from("::ffff:192.0.2.1", fakeRun("v4b", 1), "ok")->status, 201);
    EXPECT_EQ(from("192.0.2.1", fakeRun("v4c", 1), "ok")->status, 429);

    // The first three addresses share their first 64 bits, so the third is refused. The fourth
    // differs in the fourth group, so it is another network with a full bucket of its own.
    EXPECT_EQ(from("2001:db8:0:1::1", fakeRun("v6a", 1), "ok")->status, 201);
    EXPECT_EQ(from("2001:db8:0:1:ffff::2", fakeRun("v6b", 1), "ok")->status, 201);
    EXPECT_EQ(from("2001:db8:0:1:abcd::3", fakeRun("v6c", 1), "ok")->status, 429);
    EXPECT_EQ(from("2001:db8:0:2::1", fakeRun("v6d", 1), "ok")->status, 201);
}

// Each run says its rules version; the table holds only the ranked version's
// runs, and a run of another stays there to fetch and watch.
TEST(Api, TheTableRanksOneRulesVersionAndKeepsTheOthers) {
    // The rules-version line is put just before the file's "end" line, so the run claims version
    // 7. A file without that line is version 1, as the receipt shows.
    Server s(unlimited);
    const auto ranked = s.submit(fakeRun("ranked", 100), "now");
    std::string other = fakeRun("other", 900);
    other.replace(other.find("end\n"), 4, "rules 7\nend\n");
    const auto older = s.submit(other, "then");
    ASSERT_TRUE(ranked && older);
    ASSERT_EQ(ranked->status, 201) << ranked->body;
    ASSERT_EQ(older->status, 201) << older->body;
    EXPECT_EQ(json::parse(ranked->body)["rules"], 1);
    const json top = s.get("/api/top");
    // Only the version-1 run is on the table, although the version-7 run scored 900 against 100.
    ASSERT_EQ(top["runs"].size(), 1u);
    EXPECT_EQ(top["runs"][0]["name"], "now");
    EXPECT_EQ(top["runs"][0]["rules"], 1);
    const std::string id = std::to_string(json::parse(older->body)["id"].get<int64_t>());
    // The version-7 run keeps its page and its replay, byte for byte.
    EXPECT_EQ(s.get("/api/runs/" + id)["rules"], 7);
    const auto replay = s.client().Get("/api/runs/" + id + "/replay");
    ASSERT_TRUE(replay);
    EXPECT_EQ(replay->body, other);
}

// A day number counted from the Unix epoch; dec17 * daySeconds is that day's first second in UTC.
constexpr uint32_t dec17 = 20804;  // 2026-12-17
constexpr int64_t daySeconds = 86400;

// A day's run is ranked in the all-time table like any run, and in its day's
// table, where each name has one entry, its best run of the day.
TEST(Api, ADaysRunIsRankedInBothTables) {
    // The clock is set to an hour into day dec17, so runs of that day are open, and so are runs of
    // the day before, which are within their 24 hours of grace.
    Server s(unlimited);
    s.setClock(dec17 * daySeconds + 3600);  // 2026-12-17 01:00 UTC
    struct Step {
        std::string inputs, name;
        int32_t score;
        uint32_t day;
        int64_t rank, of, dailyRank, dailyOf;
        // rank and of are the all-time place and table size at the moment the run is stored;
        // dailyRank and dailyOf are the same for the day's table; a day of 0 marks an ordinary
        // run. For example, dan's 700 ties cat's earlier 700, so all-time it is third of five
        // (900, 700, 700, 500, 300); by day it is second of three (cat, dan, bob's 500).
        int best;  // the step whose run holds the name's place that day
    };
    const Step steps[] = {
        {"ann", "ann", 900, 0, 1, 1, 0, 0, -1},
        {"bob", "bob", 500, dec17, 2, 2, 1, 1, 1},
        {"cat", "cat", 700, dec17, 2, 3, 1, 2, 2},
        {"bob again", "bob", 300, dec17, 4, 4, 2, 2, 1},      // worse than bob's first: bob keeps his place
        {"dan", "dan", 700, dec17, 3, 5, 2, 3, 4},            // as good as cat's, stored later
        {"bob's best", "bob", 750, dec17, 2, 6, 1, 3, 5},     // bob's best now
        {"cat again", "cat", 700, dec17, 5, 7, 2, 3, 2},      // as good as cat's first, which keeps the place
        {"eve", "eve", 1000, dec17 - 1, 1, 8, 1, 1, 7},       // yesterday's, still in its grace
    };
    std::vector<int64_t> ids;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.inputs);
        const std::string file = fakeRun(step.inputs, step.score);
        // Only a day's runs go through onDay; ann's run is sent as it is.
        const auto res = s.submit(step.day ? onDay(file, step.day) : file, step.name);
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 201) << res->body;
        const json receipt = json::parse(res->body);
        ids.push_back(receipt["id"]);
        EXPECT_EQ(receipt["rank"], step.rank);
        EXPECT_EQ(receipt["of"], step.of);
        // An ordinary run's receipt has no day fields at all, not even empty ones.
        if (step.day == 0) {
            EXPECT_FALSE(receipt.contains("day") || receipt.contains("dailyRank")) << receipt;
            continue;
        }
        EXPECT_EQ(receipt["day"], step.day == dec17 ? "2026-12-17" : "2026-12-16");
        EXPECT_EQ(receipt["dailyRank"], step.dailyRank);
        EXPECT_EQ(receipt["dailyOf"], step.dailyOf);
        // dailyBest is the id of the run holding the name's place that day, which for a worse run
        // is another run, such as bob's first for his 300.
        EXPECT_EQ(receipt["dailyBest"], ids[size_t(step.best)]);
    }

    // As well as gathering the ids, this checks that the ranks run 1, 2, 3 in order with no gaps.
    const auto idsOf = [](const json& table) {
        std::vector<int64_t> out;
        for (size_t i = 0; i < table["runs"].size(); i++) {
            EXPECT_EQ(table["runs"][i]["rank"], int64_t(i + 1));
            out.push_back(table["runs"][i]["id"]);
        }
        return out;
    };
    // Today's table by its date and as today's: bob's best, cat's first, dan.
    for (const std::string path : {"/api/daily/2026-12-17", "/api/daily"}) {
        SCOPED_TRACE(path);
        const json daily = s.get(path);
        EXPECT_EQ(daily["day"], "2026-12-17");
        EXPECT_EQ(daily["count"], 3);
        EXPECT_EQ(idsOf(daily), (std::vector<int64_t>{ids[5], ids[2], ids[4]}));
        EXPECT_EQ(daily["runs"][0]["name"], "bob");
        EXPECT_EQ(daily["runs"][0]["score"], 750);
    }
    // n=2 cuts the same order after its first two entries.
    EXPECT_EQ(idsOf(s.get("/api/daily/2026-12-17?n=2")), (std::vector<int64_t>{ids[5], ids[2]}));
    const json yesterday = s.get("/api/daily/2026-12-16");
    EXPECT_EQ(yesterday["count"], 1);
    EXPECT_EQ(idsOf(yesterday), (std::vector<int64_t>{ids[7]}));
    // A day with no runs gives an empty table with count 0, not an error.
    const json none = s.get("/api/daily/2026-12-18");
    EXPECT_EQ(none["count"], 0);
    EXPECT_EQ(none["runs"].size(), 0u);

    // Every run in the all-time table, day's runs or not.
    const json top = s.get("/api/top");
    // All eight runs, ordered by score and then by storing order: 1000, 900, 750, then the three
    // 700s as stored, then 500 and 300.
    EXPECT_EQ(top["count"], 8);
    EXPECT_EQ(idsOf(top), (std::vector<int64_t>{ids[7], ids[0], ids[5], ids[2], ids[4], ids[6], ids[1], ids[3]}));

    // A run's page says where it stands now; bob's worse runs point to his best.
    const json worse = s.get("/api/runs/" + std::to_string(ids[3]));
    // Bob's 300 is last of eight all-time, while its day fields report bob's place through his
    // best run.
    EXPECT_EQ(worse["rank"], 8);
    EXPECT_EQ(worse["of"], 8);
    EXPECT_EQ(worse["day"], "2026-12-17");
    EXPECT_EQ(worse["dailyRank"], 1);
    EXPECT_EQ(worse["dailyOf"], 3);
    EXPECT_EQ(worse["dailyBest"], ids[5]);
    const json ordinary = s.get("/api/runs/" + std::to_string(ids[0]));
    EXPECT_EQ(ordinary["of"], 8);
    EXPECT_FALSE(ordinary.contains("day") || ordinary.contains("dailyRank") || ordinary.contains("dailyOf")) << ordinary;
}

// A day takes runs from its first second to the last of the 24 hours after it,
// by the server's clock.
TEST(Api, ADayTakesRunsUntilTheEndOfItsGrace) {
    // Runs of dec17 are taken from the day's first second up to begins + 2 * 86400 - 1, the day
    // itself and the 24 hours after it. Refusals give the exact error text, with the server's time
    // in it.
    Server s(unlimited);
    struct Case {
        const char* what;
        int64_t clock;
        int status;
        std::string reason;
    };
    const int64_t begins = dec17 * daySeconds;
    const Case cases[] = {
        {"the second before it begins", begins - 1, 422, "a run of 2026-12-17, a day that has not begun (it is 2026-12-16T23:59:59Z)"},
        {"its first second", begins, 201, ""},
        {"its last second", begins + daySeconds - 1, 201, ""},
        {"the last second of its grace", begins + 2 * daySeconds - 1, 201, ""},
        {"the second after its grace", begins + 2 * daySeconds, 422,
         "a run of 2026-12-17, a day that has ended (its runs were taken until 2026-12-19T00:00:00Z)"},
        {"a week later", begins + 7 * daySeconds, 422,
         "a run of 2026-12-17, a day that has ended (its runs were taken until 2026-12-19T00:00:00Z)"},
    };
    int taken = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.setClock(c.clock);
        // Each case's label is its run's inputs, so no submission is taken for an earlier one.
        const auto res = s.submit(onDay(fakeRun(c.what, 100), dec17), "ivy");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << res->body;
        if (c.status == 201) {
            taken++;
            continue;
        }
        EXPECT_EQ(json::parse(res->body)["error"], c.reason);
    }
    // Three cases are accepted and all three are in the all-time table; the day's table lists ivy
    // once.
    EXPECT_EQ(s.get("/api/top")["count"], taken);
    EXPECT_EQ(s.get("/api/daily/2026-12-17")["count"], 1);  // ivy, once
    // The date a run is stored with is the server's clock's.
    s.setClock(begins + 12 * 3600);
    const auto res = s.submit(fakeRun("dated", 100), "ivy");
    ASSERT_TRUE(res);
    EXPECT_EQ(json::parse(res->body)["date"], "2026-12-17T12:00:00Z");
    EXPECT_EQ(s.get("/api/daily")["day"], "2026-12-17");
}

// around=ID: the entries ranked up to n before and after the run, at the top,
// in the middle and at the end of each table, against the tables worked out
// here from the runs sent.
TEST(Api, AroundShowsTheEntriesRankedNearARun) {
    // The clock is at dec17's first second, so runs of that day are open.
    Server s(unlimited);
    s.setClock(dec17 * daySeconds);
    struct Sent {
        int64_t id;
        std::string name;
        int32_t score;
        bool daily;
    };
    std::vector<Sent> sent;
    // 24 names, scores with many ties; some names play twice, a few runs are not the day's.
    for (int i = 0; i < 40; i++) {
        const std::string name = "n" + std::to_string(i % 24);
        const int32_t score = 100 * ((i * 7) % 9);
        const bool daily = i % 13 != 5;
        const std::string file = fakeRun("around" + std::to_string(i), score);
        const auto res = s.submit(daily ? onDay(file, dec17) : file, name);
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 201) << res->body;
        sent.push_back({json::parse(res->body)["id"], name, score, daily});
    }
    // Higher score first, and on a tie the run stored first, as the ranking tests above show; this
    // rebuilds both tables here without asking the server.
    const auto ahead = [](const Sent& a, const Sent& b) { return a.score != b.score ? a.score > b.score : a.id < b.id; };
    std::vector<Sent> allTime = sent, daily;
    std::sort(allTime.begin(), allTime.end(), ahead);
    std::set<std::string> named;
    // Walking the all-time order, a name's first day's run is its best, so only that one enters
    // the day's table.
    for (const Sent& r : allTime)
        if (r.daily && named.insert(r.name).second) daily.push_back(r);

    struct Table {
        const char* path;
        const std::vector<Sent>& entries;
    };
    // up to 3 entries before and 3 after the chosen one.
    const int n = 3;
    for (const Table& table : {Table{"/api/top", allTime}, Table{"/api/daily/2026-12-17", daily}}) {
        // The first, second, middle, second-to-last and last entries, so the window is cut at both
        // ends and whole in the middle; both tables have far more than two entries.
        for (size_t at : {size_t(0), size_t(1), table.entries.size() / 2, table.entries.size() - 2, table.entries.size() - 1}) {
            SCOPED_TRACE(std::string(table.path) + " around rank " + std::to_string(at + 1));
            const json got = s.get(std::string(table.path) + "?n=" + std::to_string(n) + "&around=" +
                                   std::to_string(table.entries[at].id));
            // count is the whole table's size, not the number of runs returned.
            EXPECT_EQ(got["count"], table.entries.size());
            // The window is clamped to the table: around the second entry, first is 0 and last is
            // 4, five entries.
            const size_t first = at >= n ? at - n : 0, last = std::min(table.entries.size() - 1, at + n);
            ASSERT_EQ(got["runs"].size(), last - first + 1) << got;
            for (size_t i = first; i <= last; i++) {
                EXPECT_EQ(got["runs"][i - first]["id"], table.entries[i].id);
                EXPECT_EQ(got["runs"][i - first]["rank"], int64_t(i + 1));
            }
        }
    }
    // A run that is not an entry of the day's table: an ordinary run, and a
    // name's run that is not its best. Both are on the all-time table.
    for (const Sent& r : sent) {
        // A run that is not an entry of the day's table can't be centred there (422), yet every
        // run here is on the all-time table (200).
        const bool entry = std::any_of(daily.begin(), daily.end(), [&](const Sent& d) { return d.id == r.id; });
        if (entry) continue;
        SCOPED_TRACE(r.id);
        const auto res = s.client().Get("/api/daily/2026-12-17?around=" + std::to_string(r.id));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 422) << res->body;
        EXPECT_NE(res->body.find("is not ranked in 2026-12-17's table"), std::string::npos) << res->body;
        EXPECT_EQ(s.client().Get("/api/top?around=" + std::to_string(r.id))->status, 200);
    }
    // Another day's table, and a run of other rules on the all-time table.
    EXPECT_EQ(s.client().Get("/api/daily/2026-12-16?around=" + std::to_string(daily[0].id))->status, 422);
    // A run of another rules version is stored but not ranked, so around refuses it with 422 on
    // the all-time table.
    std::string other = fakeRun("other rules", 100);
    other.replace(other.find("end\n"), 4, "rules 7\nend\n");
    const auto older = s.submit(other, "old");
    ASSERT_TRUE(older);
    const auto notRanked = s.client().Get("/api/top?around=" + std::to_string(json::parse(older->body)["id"].get<int64_t>()));
    ASSERT_TRUE(notRanked);
    EXPECT_EQ(notRanked->status, 422) << notRanked->body;
    EXPECT_NE(notRanked->body.find("is not ranked in the all-time table"), std::string::npos) << notRanked->body;
}

// Settings out of their range stop the server at start with a line naming the key.
TEST(Api, SettingsOutOfRangeAreRefusedAtStart) {
    // Each start gets one setting out of range. The expected exit is nonzero, with output naming
    // the key and no "listening" line. 2>&1 sends stderr into the pipe as well.
    for (const std::string setting : {"rate_per_minute=nan", "burst=inf", "cpu_seconds=-1", "cpu_seconds=nan",
                                      "workers=100000", "read_timeout=0", "queue=0", "waiting=0"}) {
        SCOPED_TRACE(setting);
        const std::string command = fakeServerBinary() + " port=0 database=sqlite:/nonexistent/x.db " + setting + " 2>&1";
        FILE* out = popen(command.c_str(), "r");
        ASSERT_TRUE(out);
        std::string text;
        char buf[256];
        while (fgets(buf, sizeof buf, out)) text += buf;
        // pclose gives the exit status in waitpid's encoding, which is nonzero when the process
        // exited with an error or was killed.
        const int status = pclose(out);
        EXPECT_NE(status, 0);
        // The key is the text before the '='.
        EXPECT_NE(text.find(setting.substr(0, setting.find('='))), std::string::npos) << text;
        EXPECT_EQ(text.find("listening"), std::string::npos) << text;
    }
}

TEST(Api, AFullQueueAnswers503AtOnce) {
    // One worker and a queue of one: a run being checked and one waiting fill it, and the other
    // four find it full.
    Server s({"rate_per_minute=100000", "burst=100000", "workers=1", "queue=1", "cpu_seconds=5"});
    // One run plays, one waits, and the rest find the line full.
    std::vector<std::future<std::pair<int, double>>> answers;
    for (int i = 0; i < 6; i++) {
        // Each request runs on its own thread; s is captured by reference and outlives every
        // future, since each is waited on below.
        answers.push_back(std::async(std::launch::async, [&s, i] {
            const auto begin = std::chrono::steady_clock::now();
            const auto res = s.submit(fakeRun("slow" + std::to_string(i), 100, 1200, 800), "q");
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            if (res && res->status == 503) {
                EXPECT_EQ(res->get_header_value("Retry-After"), "2");
            }
            return std::make_pair(res ? res->status : 0, took);
        }));
        // 50 ms apart, so the submissions reach the server in order.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    int stored = 0, busy = 0;
    for (auto& a : answers) {
        const auto [status, took] = a.get();
        if (status == 201) stored++;
        if (status == 503) {
            busy++;
            // A full queue is answered at once, not after the runs ahead of it are checked.
            EXPECT_LT(took, 0.5) << "a 503 should not wait for the workers";
        }
    }
    // Whatever the timing, every answer is either stored or busy, and at least the running and the
    // waiting run are stored.
    EXPECT_GE(stored, 2);
    EXPECT_GE(busy, 1);
    EXPECT_EQ(stored + busy, 6);
    // No busy run was stored.
    EXPECT_EQ(s.get("/api/top?n=100")["runs"].size(), size_t(stored));
    EXPECT_EQ(s.get("/api/health")["ok"], true);
}

TEST(Api, AHalfSentRequestLosesItsConnection) {
    Server s(unlimited);
    // One request stops in the middle of a header name; the other promises 1000 bytes of body and
    // sends 9.
    const std::string partial[] = {
        "POST /api/runs?name=slow HTTP/1.1\r\nHost: x\r\nContent-Le",
        "POST /api/runs?name=slow HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\nfake-run\n",
    };
    for (const auto& p : partial) {
        const int fd = connectTo(s.process.port);
        ASSERT_GE(fd, 0);
        // The raw socket keeps the half-sent request open while the health check below goes
        // through the server on its own connection.
        ASSERT_EQ(write(fd, p.data(), p.size()), ssize_t(p.size()));
        const auto begin = std::chrono::steady_clock::now();
        // Meanwhile others are served.
        EXPECT_EQ(s.get("/api/health")["ok"], true);
        char buf[512];
        ssize_t n;
        // read returns 0 when the server closes the connection and -1 on an error, so n tells
        // which ended the loop.
        while ((n = read(fd, buf, sizeof buf)) > 0) {
        }
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        EXPECT_EQ(n, 0) << "the server should close the connection";
        // With read_timeout=2 the close should come well within 6 seconds.
        EXPECT_LT(took, 6.0);  // read_timeout=2
        close(fd);
    }
    // Neither half-sent body was stored.
    EXPECT_EQ(s.get("/api/top")["runs"].size(), 0u);
}

// The site's folder holds plain files and packed .br and .gz copies. Links inside it lead to a
// file in another temporary folder, which must never be served, directly or as a packed copy.
TEST(Api, ServesTheSiteBesideTheApiWithItsPackedCopies) {
    TempDir site, elsewhere;
    const auto write = [](const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    };
    write(site.path + "/index.html", "<p>page</p>");
    write(site.path + "/game.js", "plain");
    write(site.path + "/game.js.br", std::string("BR\0\x01", 4));
    write(site.path + "/game.js.gz", std::string("\x1f\x8bGZ", 4));
    write(site.path + "/game.wasm", "wasm");
    write(site.path + "/app.js", "app");
    std::filesystem::create_directory(site.path + "/sub");
    write(site.path + "/sub/page.mjs", "module");
    // Files outside the site's folder, which no path may reach, even by a link
    // inside the folder or one its packed copy makes.
    write(elsewhere.path + "/secret", "secret");
    std::filesystem::create_directory(site.path + "/leak");
    std::filesystem::create_symlink(elsewhere.path + "/secret", site.path + "/leak/index.html");
    // app.js.gz is a link leading outside, so a gzip request for app.js must get the plain file
    // instead.
    std::filesystem::create_symlink(elsewhere.path + "/secret", site.path + "/app.js.gz");
    // A path that climbs out of the site's folder to the other folder, which works when both
    // temporary folders share a parent.
    const std::string outside = "/../" + elsewhere.path.substr(elsewhere.path.rfind('/') + 1) + "/secret";
    Server s({"site=" + site.path});
    struct Case {
        std::string path, acceptEncoding;
        int status;
        std::string body, type, encoding;
    };
    const std::string js = "text/javascript; charset=utf-8";
    // br is sent when offered; br;q=0 refuses it, so gzip is sent. game.wasm has no packed copies,
    // so it is always plain. A percent-encoded NUL or backslash in the path is refused with 400,
    // and encoded dots can't climb out either.
    const Case cases[] = {
        {"/", "", 200, "<p>page</p>", "text/html; charset=utf-8", ""},
        {"/game.js", "gzip, deflate, br", 200, std::string("BR\0\x01", 4), js, "br"},
        {"/game.js", "gzip", 200, std::string("\x1f\x8bGZ", 4), js, "gzip"},
        {"/game.js", "br;q=0, gzip", 200, std::string("\x1f\x8bGZ", 4), js, "gzip"},
        {"/game.js", "", 200, "plain", js, ""},
        {"/game.wasm", "br", 200, "wasm", "application/wasm", ""},
        {"/sub/page.mjs", "", 200, "module", js, ""},
        {"/app.js", "gzip", 200, "app", js, ""},
        {"/missing.js", "", 404, "", "", ""},
        {"/leak/", "", 404, "", "", ""},
        {"/leak/index.html", "", 404, "", "", ""},
        {outside, "", 404, "", "", ""},
        {"/%2e%2e" + outside.substr(3), "", 404, "", "", ""},
        {"/index.html%00.png", "", 400, "", "", ""},
        {"/sub%5cpage.mjs", "", 400, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " " + c.acceptEncoding);
        auto client = s.client();
        // The body is kept packed, so it can be compared with the copy's bytes.
        client.set_decompress(false);
        httplib::Headers headers;
        if (!c.acceptEncoding.empty()) headers.emplace("Accept-Encoding", c.acceptEncoding);
        const auto res = client.Get(c.path, headers);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        // No answer in any case may contain the outside file's contents.
        EXPECT_EQ(res->body.find("secret"), std::string::npos);
        if (c.status != 200) continue;
        EXPECT_EQ(res->body, c.body);
        EXPECT_EQ(res->get_header_value("Content-Type"), c.type);
        EXPECT_EQ(res->get_header_value("Content-Encoding"), c.encoding);
        // Every file served carries these headers, whichever copy is sent.
        EXPECT_EQ(res->get_header_value("X-Snowtrek-Leaderboard"), "api/");  // the page looks for its table there
        EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff");
        EXPECT_EQ(res->get_header_value("Vary"), "Accept-Encoding");
        EXPECT_EQ(res->get_header_value("Cache-Control"), "no-cache");
    }
    // The game's files asked for by their version may be kept; an unchanged file costs a 304.
    auto client = s.client();
    // A request with a version query may be cached for a year; the ETag it carries lets a later
    // request without the query be answered 304.
    const auto versioned = client.Get("/game.wasm?v=3");
    ASSERT_TRUE(versioned);
    EXPECT_EQ(versioned->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");
    const auto unchanged = client.Get("/game.wasm", {{"If-None-Match", versioned->get_header_value("ETag")}});
    ASSERT_TRUE(unchanged);
    EXPECT_EQ(unchanged->status, 304);
    // Serving a site leaves the API answering, with its own 404 for unknown API paths.
    EXPECT_EQ(s.get("/api/health")["ok"], true);
    EXPECT_EQ(s.client().Get("/api/nothing")->status, 404);
}

// What the server answers to a request written as raw bytes: its status, or
// 0 when it closed the connection without one.
int rawStatus(int port, const std::string& request) {
    // -1 when no connection could be made, so it can't be mistaken for a closed connection (0) or
    // a status.
    const int fd = connectTo(port);
    if (fd < 0) return -1;
    for (size_t sent = 0; sent < request.size();) {
        // MSG_NOSIGNAL makes a server that closes before the body is all sent show up as an error
        // here, not as a SIGPIPE that would end the test program. Sending stops at the first
        // failure, since the server may refuse a request without reading all of it.
        const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += size_t(n);
    }
    std::string answer;
    char buf[4096];
    // Reading stops once the 12 bytes of "HTTP/1.1 NNN" have come, or at end of stream.
    for (ssize_t n; answer.size() < 12 && (n = read(fd, buf, sizeof buf)) > 0;) answer.append(buf, size_t(n));
    close(fd);
    // The status code is the three characters after "HTTP/1.1 ".
    return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(answer.substr(9, 3)) : 0;
}

// Every limit holds however the body or the head is sent.
TEST(Api, BodiesAndHeadsPastTheLimitsAreRefusedUnread) {
    Server s(unlimited);
    const std::string head = "POST /api/runs?name=eve HTTP/1.1\r\nHost: x\r\n";
    // 65537 bytes, 10001 in hex, the chunk size written in the first case.
    const std::string body(64 * 1024 + 1, 'x');
    std::string manyLines = "GET /api/health HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; i < 100; i++) manyLines += "X-Line-" + std::to_string(i) + ": y\r\n";
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    // A chunked body gets 411 whatever its size, a gzip or deflate body gets 415, a Content-Length
    // over the limit gets 413 though only four bytes follow, and too many header lines or too long
    // a head gets 431.
    const Case cases[] = {
        {"a chunked body of 64 KB + 1", head + "Transfer-Encoding: chunked\r\n\r\n10001\r\n" + body + "\r\n0\r\n\r\n", 411},
        {"a small chunked body", head + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 411},
        {"a gzip body", head + "Content-Encoding: gzip\r\nContent-Length: 4\r\n\r\nabcd", 415},
        {"a deflate body", head + "Content-Encoding: deflate\r\nContent-Length: 4\r\n\r\nabcd", 415},
        {"a length of a terabyte", head + "Content-Length: 1000000000000\r\n\r\nabcd", 413},
        {"100 header lines", manyLines + "\r\n", 431},
        {"a header of 20 KB", "GET /api/health HTTP/1.1\r\nX-Big: " + std::string(20 * 1024, 'y') + "\r\n\r\n", 431},
        {"a request line of 20 KB", "GET /" + std::string(20 * 1024, 'y') + " HTTP/1.1\r\n\r\n", 431},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rawStatus(s.process.port, c.request), c.status);
    }
    // Nothing from these requests was stored, and the server still answers.
    EXPECT_EQ(s.get("/api/top")["runs"].size(), 0u);
    EXPECT_EQ(s.get("/api/health")["ok"], true);
}

// Idle connections wait in a room of their own: a client that sends its
// request is answered however many there are, and past the room's size the
// longest waiting are closed with a 503.
TEST(Api, IdleConnectionsNeverHoldUpARequest) {
    // 300 idle connections against a waiting room of 100. The read timeout of 30 seconds keeps the
    // idle ones from being closed by timeout while the test runs.
    Server s({"waiting=100", "connections=4", "read_timeout=30"});
    std::vector<int> idle;
    for (int i = 0; i < 300; i++) {
        const int fd = connectTo(s.process.port);
        ASSERT_GE(fd, 0);
        idle.push_back(fd);
    }
    // Half-sent heads too, one byte now and then.
    for (int i = 0; i < 8; i++) ASSERT_EQ(write(idle[size_t(200 + i)], "G", 1), 1);
    auto client = s.client();
    // Each request waits 5 seconds at most, so a server held up by the idle connections fails
    // quickly.
    client.set_read_timeout(5, 0);
    for (int i = 0; i < 5; i++) {
        const auto res = client.Get("/api/health");
        ASSERT_TRUE(res) << "no answer with 300 idle connections open";
        EXPECT_EQ(res->status, 200);
    }
    // The first connections waited longest and went first.
    char buf[64] = {};
    // idle[0] was the first connection opened. buf's last byte is left as 0, so std::string(buf)
    // ends within it.
    EXPECT_GT(read(idle[0], buf, sizeof buf - 1), 0);
    EXPECT_EQ(std::string(buf).substr(0, 12), "HTTP/1.1 503");
    for (int fd : idle) close(fd);
}

// The engine the health check names must match the one the test run was set up with.
TEST(Api, HealthNamesTheEngine) {
    Server s(unlimited);
    const json health = s.get("/api/health");
    EXPECT_EQ(health["ok"], true);
    EXPECT_EQ(health["database"], onPostgres() ? "postgresql" : "sqlite");
}

}  // namespace
