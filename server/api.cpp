#include "api.h"

#include "hash.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <ctime>
#include <iostream>

using nlohmann::json;

namespace {

void answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    // Names are stored as given: the JSON text escapes them, and the page
    // shows them as text, never as markup.
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void refuse(httplib::Response& res, int status, const std::string& why, int retryAfter = 0) {
    if (retryAfter > 0) res.set_header("Retry-After", std::to_string(retryAfter));
    answer(res, status, {{"error", why}});
}

json describe(const RunRow& run) {
    return {{"id", run.id},       {"rank", run.rank},   {"name", run.name},
            {"score", run.score}, {"misses", run.misses}, {"ticks", run.ticks},
            {"date", run.date},   {"rules", run.rules}, {"replay", "/api/runs/" + std::to_string(run.id) + "/replay"}};
}

std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    gmtime_r(&now, &t);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &t);
    return text;
}

bool parseId(const std::string& digits, int64_t& id) {
    const auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    return err == std::errc() && end == digits.data() + digits.size() && id > 0;
}

// The address a submission is counted against: the peer, or the client a
// trusted proxy names last in X-Forwarded-For.
std::string clientAddress(const httplib::Request& req, const Config& config) {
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
        if (!rateLimit.take(bucketOf(clientAddress(req, config)), RateLimit::Clock::now(), wait))
            return refuse(res, 429, "too many submissions from this address", wait);

        auto pending = pool.submit(req.body);
        if (!pending) return refuse(res, 503, "the server is busy verifying other runs", busyRetry);
        const Verdict verdict = pending->get();
        if (!verdict.ok) return refuse(res, 422, verdict.reason);

        NewRun run{name.text, sha256Hex(verdict.inputs), verdict.score, verdict.misses, verdict.ticks, utcNow(), req.body,
                   verdict.rules};
        Receipt receipt;
        try {
            receipt = store.add(run);
        } catch (const StoreDown& e) {
            std::cerr << "store: " << e.what() << '\n';
            return refuse(res, 503, "the leaderboard's database is unavailable", storeRetry);
        }
        json body = describe(receipt.run);
        body["stored"] = receipt.stored;
        answer(res, receipt.stored ? 201 : 200, body);
    };

    const auto top = [this](Req req, Res res) {
        int n = 10;
        if (req.has_param("n")) {
            const std::string text = req.get_param_value("n");
            const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), n);
            if (err != std::errc() || end != text.data() + text.size() || n < 1 || n > maxTop)
                return refuse(res, 400, "n must be a whole number from 1 to " + std::to_string(maxTop));
        }
        json runs = json::array();
        for (const auto& run : store.top(n, rulesRanked)) runs.push_back(describe(run));
        answer(res, 200, {{"runs", runs}});
    };

    const auto one = [this](Req req, Res res) {
        int64_t id;
        if (!parseId(req.matches[1], id)) return refuse(res, 404, "no such run");
        const auto run = store.run(id);
        if (!run) return refuse(res, 404, "no such run");
        answer(res, 200, describe(*run));
    };

    const auto replay = [this](Req req, Res res) {
        int64_t id;
        if (!parseId(req.matches[1], id)) return refuse(res, 404, "no such run");
        const auto file = store.replay(id);
        if (!file) return refuse(res, 404, "no such run");
        res.set_header("Content-Disposition", "attachment; filename=\"snowtrek-run-" + std::to_string(id) + ".snowtrek-replay\"");
        res.set_content(*file, "application/octet-stream");
    };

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
    const Route routes[] = {
        {"/api/runs", "POST", submit},
        {"/api/top", "GET", top},
        {R"(/api/runs/(\d+))", "GET", one},
        {R"(/api/runs/(\d+)/replay)", "GET", replay},
        {"/api/health", "GET", health},
    };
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
        if (req.has_header("Transfer-Encoding")) {
            refuse(res, 411, "send the body with a Content-Length, not in chunks");
            return Handled::Handled;
        }
        if (const std::string coding = req.get_header_value("Content-Encoding"); !coding.empty() && coding != "identity") {
            refuse(res, 415, "send the body as it is, with no Content-Encoding");
            return Handled::Handled;
        }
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
    http.set_payload_max_length(maxReplayBytes);
    http.set_error_handler([](Req, Res res) {
        if (!res.body.empty()) return;
        switch (res.status) {
        case 404: return refuse(res, 404, "no such path");
        case 413: return refuse(res, 413, "the body is larger than " + std::to_string(maxReplayBytes) + " bytes");
        default: return refuse(res, res.status, "the request was refused (HTTP " + std::to_string(res.status) + ")");
        }
    });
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
