// Many clients submitting distinct valid runs at once, for the load and fault
// tests: what each sent, what came back and how long it took.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct Sent {
    std::string file;
    std::string name;
    int32_t score = 0;
    int status = 0;  // 0: no answer (the connection failed)
    int64_t id = 0;  // from the receipt
    int64_t rank = 0;
    double seconds = 0;
    std::string retryAfter;  // the header, when the answer has it
};

struct Burst {
    // Where client k sends its next run (one server, or several in turn).
    std::function<std::string(int client, int n)> url;
    int clients = 32;
    std::string tag = "burst";  // makes the runs of different bursts distinct
    int busyMs = 5;             // CPU time the stand-in verifier spends on each run
    // Client k's run number n, and the score it plays to; the stand-in's runs
    // (fakeRun) unless set.
    std::function<std::string(int client, int n, int32_t& score)> makeRun;

    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::vector<Sent> sent;

    // Submits until stop is set or `seconds` have passed.
    void run(double seconds);
    std::vector<Sent> answered(int status);
};

// The run with the given receipt id as the server shows it now, as JSON text;
// empty when it has none.
std::string fetch(const std::string& url, const std::string& path);
