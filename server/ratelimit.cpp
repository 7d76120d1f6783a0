#include "ratelimit.h"

#include <algorithm>
#include <cmath>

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
    retryAfter = std::max(1, int(std::ceil((1 - b.tokens) * 60 / perMinute)));
    return false;
}

size_t RateLimit::tracked() {
    std::lock_guard lock(mutex);
    return buckets.size();
}
