// How often one client may submit: a token bucket per address.
#pragma once
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

// `burst` submissions at once, then `perMinute` as they refill. Buckets that
// have refilled are forgotten, so many addresses cost memory only while they
// are actually limited.
struct RateLimit {
    using Clock = std::chrono::steady_clock;

    RateLimit(double perMinute, double burst) : perMinute(perMinute), burst(burst) {}

    // Whether `address` may submit now; when not, the whole seconds until it may.
    bool take(const std::string& address, Clock::time_point now, int& retryAfter);
    size_t tracked();

private:
    double perMinute;
    double burst;
    struct Bucket {
        double tokens;
        Clock::time_point at;
    };
    std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
    Clock::time_point lastSweep{};

    double refill(const Bucket& b, Clock::time_point now) const;
};
