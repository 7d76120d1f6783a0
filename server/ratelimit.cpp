/*
 * Keeps a token bucket per client key under one mutex. Each bucket refills lazily from elapsed
 * time whenever its key is taken, and full buckets are swept at most once a minute.
 */
#include "ratelimit.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cmath>
#include <cstring>

std::string bucketOf(const std::string& address) {
    in6_addr a6{};
    // Text that does not parse as IPv6, IPv4 included, is its own bucket.
    if (inet_pton(AF_INET6, address.c_str(), &a6) != 1) return address;
    char text[INET6_ADDRSTRLEN];
    if (IN6_IS_ADDR_V4MAPPED(&a6)) {
        in_addr a4{};
        std::memcpy(&a4, &a6.s6_addr[12], 4);
        return inet_ntop(AF_INET, &a4, text, sizeof text);
    }
    // Zeroing the low 64 bits keeps the /64 prefix.
    std::memset(&a6.s6_addr[8], 0, 8);
    return std::string(inet_ntop(AF_INET6, &a6, text, sizeof text)) + "/64";
}

double RateLimit::refill(const Bucket& b, Clock::time_point now) const {
    const double minutes = std::chrono::duration<double>(now - b.at).count() / 60;
    return std::min(burst, b.tokens + minutes * perMinute);
}

bool RateLimit::take(const std::string& address, Clock::time_point now, int& retryAfter) {
    std::lock_guard lock(mutex);
    // Once a minute, drop the buckets that are full again: they hold nothing a
    // new bucket would not.
    if (now - lastSweep > std::chrono::minutes(1)) {
        std::erase_if(buckets, [&](const auto& entry) { return refill(entry.second, now) >= burst; });
        lastSweep = now;
    }
    auto [it, fresh] = buckets.try_emplace(address, Bucket{burst, now});
    Bucket& b = it->second;
    b.tokens = refill(b, now);
    b.at = now;
    if (b.tokens >= 1) {
        b.tokens -= 1;
        return true;
    }
    // The seconds until the bucket reaches one token: at 6 per minute with 0.4 left, (1 - 0.4) *
    // 60 / 6 gives 6, and the result is never below 1.
    retryAfter = std::max(1, int(std::ceil((1 - b.tokens) * 60 / perMinute)));
    return false;
}

size_t RateLimit::tracked() {
    std::lock_guard lock(mutex);
    return buckets.size();
}
