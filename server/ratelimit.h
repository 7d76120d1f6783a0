// How often one client may submit: a token bucket per address.
#pragma once
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

// The bucket an address is counted in: an IPv4 address alone, an IPv6 address
// by its /64 (one subscriber's network holds 2^64 addresses), an IPv4 address
// written as IPv6 (::ffff:a.b.c.d) as the IPv4 one. Anything else as it is.
std::string bucketOf(const std::string& address);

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
