/*
 * Serves the leaderboard's HTTP API: Api::mount registers on an httplib::Server the handlers that
 * take a submitted replay, list the all-time or a day's table, show one run or its replay file,
 * and report health. A submission passes the name, body and per-address rate checks, then waits on
 * the verifying pool, then the check of its day against the server clock, and only then goes to
 * the store. Every route is wrapped so that StoreDown becomes 503 and StoreFault becomes 500, and
 * any method a path does not serve gets 405. A pre-routing check refuses chunked, encoded or
 * oversized bodies before they are read, and the error and exception handlers give every failure a
 * JSON body.
 */
#include "api.h"

#include "game/daily.h"
#include "hash.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <ctime>
#include <iostream>

using nlohmann::json;

namespace {

// The replace handler makes dump substitute invalid UTF-8 in a name instead of throwing, so a name
// with stray bytes still gets an answer.
void answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    // Names are stored as given: the JSON text escapes them, and the page
    // shows them as text, never as markup.
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

// Retry-After is set only for a positive wait; the body is always {"error": why}.
void refuse(httplib::Response& res, int status, const std::string& why, int retryAfter = 0) {
    if (retryAfter > 0) res.set_header("Retry-After", std::to_string(retryAfter));
    answer(res, status, {{"error", why}});
}

json describe(const RunRow& run) {
    return {{"id", run.id},       {"rank", run.rank},   {"name", run.name},
            {"score", run.score}, {"misses", run.misses}, {"ticks", run.ticks},
            {"date", run.date},   {"rules", run.rules}, {"replay", "/api/runs/" + std::to_string(run.id) + "/replay"}};
}

// A run's page: its row, and where it stands in the all-time table and, for a
// day's run, in that day's.
json describePlaced(const RunRow& run) {
    json body = describe(run);
    body["of"] = run.of;
    // Day 0 marks a run of the all-time rules, which has no daily placing, so the daily fields
    // appear only for a day's run.
    if (run.day != 0) {
        body["day"] = dayName(run.day);
        body["dailyRank"] = run.dailyRank;
        body["dailyOf"] = run.dailyOf;
        body["dailyBest"] = run.dailyBest;
    }
    return body;
}

// Formats seconds since the epoch as UTC ISO 8601: 0 gives "1970-01-01T00:00:00Z" and 86400 gives
// "1970-01-02T00:00:00Z".
std::string dateText(int64_t seconds) {
    const std::time_t now = seconds;
    std::tm t{};
    gmtime_r(&now, &t);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &t);
    return text;
}

constexpr int64_t secondsPerDay = 24 * 60 * 60;

// The whole string must be the number, and that number must be positive: "12a", "0", "-5" and
// out-of-range values all fail.
bool parseId(const std::string& digits, int64_t& id) {
    const auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    return err == std::errc() && end == digits.data() + digits.size() && id > 0;
}

// The address a submission is counted against: the peer, or the client a
// trusted proxy names last in X-Forwarded-For.
std::string clientAddress(const httplib::Request& req, const Config& config) {
    // The header is ignored unless a trusted proxy is configured and the peer is that proxy. From
    // "a, b" this takes " b" after the last comma and trims the leading space to give "b"; an
    // empty or blank header falls back to the peer.
    if (config.trustedProxy.empty() || req.remote_addr != config.trustedProxy) return req.remote_addr;
    const std::string forwarded = req.get_header_value("X-Forwarded-For");
    const auto comma = forwarded.rfind(',');
    std::string last = comma == forwarded.npos ? forwarded : forwarded.substr(comma + 1);
    last.erase(0, last.find_first_not_of(' '));
    return last.empty() ? req.remote_addr : last;
}

// Seconds a client should wait when every verifying thread is spoken for, and
// when the store is away.
constexpr int busyRetry = 2;
constexpr int storeRetry = 5;

}  // namespace

// Seconds since the epoch, the unit the day window and dateText use.
int64_t systemClock() { return std::time(nullptr); }

void Api::mount(httplib::Server& http) {
    using Req = const httplib::Request&;
    using Res = httplib::Response&;

    const auto submit = [this](Req req, Res res) {
        // The cheap checks first: a submission they refuse spends no token.
        if (!req.has_param("name")) return refuse(res, 400, "the name is missing: add ?name=...");
        const Name name = enforceName(req.get_param_value("name"));
        if (!name.problem.empty()) return refuse(res, 400, name.problem);
        if (req.body.empty()) return refuse(res, 422, "the body is empty: send the replay file");
        int wait = 0;
        // When take refuses, it sets wait, which is sent as Retry-After with the 429.
        if (!rateLimit.take(bucketOf(clientAddress(req, config)), RateLimit::Clock::now(), wait))
            return refuse(res, 429, "too many submissions from this address", wait);

        // An empty result means no verifying thread is free, so the request is refused rather than
        // queued; otherwise get blocks this request until the verdict is ready.
        auto pending = pool.submit(req.body);
        if (!pending) return refuse(res, 503, "the server is busy verifying other runs", busyRetry);
        const Verdict verdict = pending->get();
        if (!verdict.ok) return refuse(res, 422, verdict.reason);

        const int64_t at = now();
        if (verdict.day != 0) {
            // A day is taken from its first second to the end of its grace, by the server's clock.
            const int64_t begins = int64_t(verdict.day) * secondsPerDay, ends = begins + secondsPerDay + dayGraceSeconds;
            // Day d is open from d * 86400 up to (d + 1) * 86400 + dayGraceSeconds, so day 1 opens
            // at 86400 and its runs are still taken during the grace after the second day begins.
            if (at < begins)
                return refuse(res, 422, "a run of " + dayShown(verdict.day) + ", a day that has not begun (it is " + dateText(at) + ")");
            if (at >= ends)
                return refuse(res, 422, "a run of " + dayShown(verdict.day) + ", a day that has ended (its runs were taken until " +
                                            dateText(ends) + ")");
        }
        NewRun run{name.text, sha256Hex(verdict.inputs), verdict.score, verdict.misses, verdict.ticks, dateText(at), req.body,
                   verdict.rules, verdict.day};
        Receipt receipt;
        try {
            // Only StoreDown is caught here, so the failure can be logged with its own message; a
            // StoreFault goes on to the route's guarded wrapper.
            receipt = store.add(run);
        } catch (const StoreDown& e) {
            std::cerr << "store: " << e.what() << '\n';
            return refuse(res, 503, "the leaderboard's database is unavailable", storeRetry);
        }
        json body = describePlaced(receipt.run);
        body["stored"] = receipt.stored;
        // 201 means the run was stored; 200 means the receipt says it was not stored, and
        // describePlaced still answers with the run it returns.
        answer(res, receipt.stored ? 201 : 200, body);
    };

    // The all-time table (day 0) or a day's: from the top, or around a run.
    const auto table = [this](Req req, Res res, uint32_t day) {
        TableQuery query{rulesRanked, day};
        if (req.has_param("n")) {
            const std::string text = req.get_param_value("n");
            // n must be the whole parameter and lie within 1..maxTop; without the parameter,
            // TableQuery's own value is used.
            const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), query.n);
            if (err != std::errc() || end != text.data() + text.size() || query.n < 1 || query.n > maxTop)
                return refuse(res, 400, "n must be a whole number from 1 to " + std::to_string(maxTop));
        }
        if (req.has_param("around") && !parseId(req.get_param_value("around"), query.around))
            return refuse(res, 400, "around must be a run's id, a whole number from 1");
        const Table found = store.table(query);
        const std::string which = day == 0 ? "the all-time table" : dayName(day) + "'s table";
        // noSuchRun and notRanked come only from an around query; a plain query returns the rows
        // from the top.
        if (found.status == Table::noSuchRun) return refuse(res, 404, "no such run");
        if (found.status == Table::notRanked)
            return refuse(res, 422, "run " + std::to_string(query.around) + " is not ranked in " + which +
                                        (day == 0 ? "" : ", which ranks each name's best run of that day"));
        json runs = json::array();
        for (const auto& run : found.runs) runs.push_back(describe(run));
        json body = {{"runs", runs}, {"count", found.count}};
        if (day != 0) body["day"] = dayName(day);
        answer(res, 200, body);
    };
    const auto top = [table](Req req, Res res) { table(req, res, 0); };
    // The day is read from the server clock at each request, so /api/daily moves on at midnight
    // UTC.
    const auto today = [this, table](Req req, Res res) { table(req, res, dayOf(now())); };
    const auto daily = [table](Req req, Res res) {
        // The capture group of the daily route, which may be empty, since the pattern allows zero
        // characters.
        const std::string text = req.matches[1];
        const auto day = dayNamed(text);
        if (!day) {
            // The name as sent, cut short: a path may be 16 KB.
            const std::string shown = text.size() > 24 ? text.substr(0, 24) + "..." : text;
            return refuse(res, 400, "no such day: \"" + shown + "\"; a day is written as 2026-12-17, from 1970-01-02 on");
        }
        table(req, res, *day);
    };

    const auto one = [this](Req req, Res res) {
        int64_t id;
        // The pattern already holds only digits, but parseId still turns "0" and overflowing ids
        // into 404.
        if (!parseId(req.matches[1], id)) return refuse(res, 404, "no such run");
        const auto run = store.run(id);
        if (!run) return refuse(res, 404, "no such run");
        answer(res, 200, describePlaced(*run));
    };

    const auto replay = [this](Req req, Res res) {
        int64_t id;
        if (!parseId(req.matches[1], id)) return refuse(res, 404, "no such run");
        const auto file = store.replay(id);
        if (!file) return refuse(res, 404, "no such run");
        res.set_header("Content-Disposition", "attachment; filename=\"snowtrek-run-" + std::to_string(id) + ".snowtrek-replay\"");
        res.set_content(*file, "application/octet-stream");
    };

    // StoreDown gives 503 with a retry hint and is not logged; StoreFault gives 500 with ok false
    // and is logged.
    const auto health = [this](Req, Res res) {
        try {
            store.ping();
        } catch (const StoreDown&) {
            return refuse(res, 503, "the leaderboard's database is unavailable", storeRetry);
        } catch (const StoreFault& e) {
            std::cerr << "store: " << e.what() << '\n';
            return answer(res, 500, {{"ok", false}, {"database", store.name()}, {"error", "the leaderboard's database is damaged or gone"}});
        }
        answer(res, 200, {{"ok", true}, {"database", store.name()}, {"workers", pool.workerCount()}});
    };

    // Every path and the one method it answers; any other method there is 405.
    struct Route {
        const char* path;
        const char* method;
        httplib::Server::Handler handler;
    };
    // The paths with groups are regular expressions, and their captures arrive in req.matches.
    const Route routes[] = {
        {"/api/runs", "POST", submit},
        {"/api/top", "GET", top},
        {"/api/daily", "GET", today},
        {R"(/api/daily/([^/]*))", "GET", daily},
        {R"(/api/runs/(\d+))", "GET", one},
        {R"(/api/runs/(\d+)/replay)", "GET", replay},
        {"/api/health", "GET", health},
    };
    // Each path is registered for all six methods: its own method gets the guarded handler, and
    // each of the others gets a 405 naming the allowed one.
    for (const auto& route : routes) {
        const std::string method = route.method;
        const auto notAllowed = [method](Req, Res res) {
            res.set_header("Allow", method);
            refuse(res, 405, "this path answers " + method + " only");
        };
        // StoreDown from a read is the same 503 as from a write.
        const auto guarded = [handler = route.handler](Req req, Res res) {
            try {
                handler(req, res);
            } catch (const StoreDown& e) {
                std::cerr << "store: " << e.what() << '\n';
                refuse(res, 503, "the leaderboard's database is unavailable", storeRetry);
            } catch (const StoreFault& e) {
                // No receipt for a run the store may not keep: the operator has to look.
                std::cerr << "store: " << e.what() << '\n';
                refuse(res, 500, "the leaderboard's database is damaged or gone");
            }
        };
        // pick is called straight away, so the Handler it returns copies method and guarded before
        // the loop moves on.
        const auto pick = [&](const char* m) { return method == m ? httplib::Server::Handler(guarded) : notAllowed; };
        http.Get(route.path, pick("GET"));
        http.Post(route.path, pick("POST"));
        http.Put(route.path, pick("PUT"));
        http.Patch(route.path, pick("PATCH"));
        http.Delete(route.path, pick("DELETE"));
        http.Options(route.path, pick("OPTIONS"));
    }

    // A body is refused from the head alone, before a byte of it is read,
    // unless it comes with a Content-Length within the limit and no encoding:
    // a chunked or compressed body could otherwise grow past the limit as it
    // is read (cpp-httplib caps neither). connections.h bounds the head.
    http.set_pre_routing_handler([](Req req, Res res) {
        using Handled = httplib::Server::HandlerResponse;
        // The checks run in order: Transfer-Encoding gives 411, a non-identity Content-Encoding
        // gives 415, an unparsable or too large Content-Length gives 413.
        if (req.has_header("Transfer-Encoding")) {
            refuse(res, 411, "send the body with a Content-Length, not in chunks");
            return Handled::Handled;
        }
        if (const std::string coding = req.get_header_value("Content-Encoding"); !coding.empty() && coding != "identity") {
            refuse(res, 415, "send the body as it is, with no Content-Encoding");
            return Handled::Handled;
        }
        // A request with no Content-Length passes on; for a submission this leaves an empty body,
        // which submit refuses with 422.
        if (const std::string length = req.get_header_value("Content-Length"); !length.empty()) {
            uint64_t n = 0;
            const auto [end, err] = std::from_chars(length.data(), length.data() + length.size(), n);
            if (err != std::errc() || end != length.data() + length.size() || n > maxReplayBytes) {
                refuse(res, 413, "the body is larger than " + std::to_string(maxReplayBytes) + " bytes");
                return Handled::Handled;
            }
        }
        return Handled::Unhandled;
    });
    // A second limit, enforced by httplib as it reads the body.
    http.set_payload_max_length(maxReplayBytes);
    http.set_error_handler([](Req, Res res) {
        // A response that already has a body, such as one from refuse inside a handler, is left as
        // it is.
        if (!res.body.empty()) return;
        switch (res.status) {
        case 404: return refuse(res, 404, "no such path");
        case 413: return refuse(res, 413, "the body is larger than " + std::to_string(maxReplayBytes) + " bytes");
        default: return refuse(res, res.status, "the request was refused (HTTP " + std::to_string(res.status) + ")");
        }
    });
    // Only a std::exception's message is logged; the client always gets the same generic 500.
    http.set_exception_handler([](Req, Res res, std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            std::cerr << "error: " << x.what() << '\n';
        } catch (...) {
        }
        refuse(res, 500, "the server failed on this request");
    });
}
