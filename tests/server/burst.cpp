/*
 * Drives many concurrent submissions and records what came back. Each of `clients` threads loops
 * until `stop` or the deadline. In each pass it builds a run (from makeRun, or from fakeRun with a
 * derived score), POSTs it to /api/runs?name=c<k> at url(k, n), and times the request. It stores
 * the status, Retry-After, id and rank in a Sent, appended to `sent` under `mutex`. answered()
 * filters those records by status under the same lock, and fetch() does a plain GET.
 */
#include "burst.h"

#include "fake_verifier.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

void Burst::run(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::thread> threads;
    for (int k = 0; k < clients; k++) {
        threads.emplace_back([this, k, end] {
            // `stop` is only checked between submissions, so a POST already in flight still
            // finishes (or times out after up to 30 s) before the thread leaves.
            for (int n = 0; !stop && std::chrono::steady_clock::now() < end; n++) {
                Sent s;
                s.name = "c" + std::to_string(k);
                if (makeRun) {
                    s.file = makeRun(k, n, s.score);
                } else {
                    // Scores are multiples of 100 from 0 to 49900; for k=1, n=0, 7919 % 500 = 419
                    // gives 41900, and for k=0, n=1, 104729 % 500 = 229 gives 22900.
                    s.score = 100 * ((k * 7919 + n * 104729) % 500);
                    // The inputs tag-k-n differ per client, per run and per burst tag, so no two
                    // runs of a burst share a file.
                    s.file = fakeRun(tag + "-" + std::to_string(k) + "-" + std::to_string(n), s.score, 1200, busyMs);
                }
                httplib::Client client(url(k, n));
                client.set_connection_timeout(2, 0);
                client.set_read_timeout(30, 0);
                const auto begin = std::chrono::steady_clock::now();
                const auto res = client.Post(httplib::append_query_params("/api/runs", {{"name", s.name}}), s.file,
                                             "application/octet-stream");
                s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
                if (res) {
                    s.status = res->status;
                    s.retryAfter = res->get_header_value("Retry-After");
                    // With exceptions off, a body that is not JSON parses to a discarded value,
                    // which is_object() rejects, so id and rank stay 0.
                    const auto body = nlohmann::json::parse(res->body, nullptr, false);
                    if (body.is_object() && body.contains("id")) {
                        s.id = body["id"];
                        s.rank = body["rank"];
                    }
                }
                // A busy or absent server is asked again a little later, as a
                // client honouring Retry-After would, only sooner.
                if (s.status != 201 && s.status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
                // The lock covers only the append; building, posting and sleeping happen outside
                // it so the clients overlap.
                std::lock_guard lock(mutex);
                sent.push_back(std::move(s));
            }
        });
    }
    for (auto& t : threads) t.join();
}

// Returns copies, so a caller can keep them while the burst goes on adding.
std::vector<Sent> Burst::answered(int status) {
    std::lock_guard lock(mutex);
    std::vector<Sent> out;
    for (const auto& s : sent)
        if (s.status == status) out.push_back(s);
    return out;
}

std::string fetch(const std::string& url, const std::string& path) {
    httplib::Client client(url);
    client.set_read_timeout(30, 0);
    const auto res = client.Get(path);
    // Any failure, including no connection or a non-200 status, yields an empty string.
    return res && res->status == 200 ? res->body : std::string();
}
